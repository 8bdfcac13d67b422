/*
 * Checks how a click queued by button name reaches that button's bindings, and what is logged when
 * a binding or the name is wrong. Buttons sit on one canvas and are bound to a Probe on a separate
 * target object. A queued click takes effect when a frame runs, so tests queue, run a frame and
 * then look at three places: the static Probe::calls list, the event system's selection and the
 * log.
 */
#include "ui_fixture.hpp"

namespace fr::test {
namespace {

class ClickTest : public UiTest {
protected:
    // The engine belongs to the UiTest base, so it already exists when these references are bound
    // to objects it makes.
    ClickTest() : canvas(make_canvas()), target(engine.create_object("target")) {
        target.add_component<Probe>();
    }

    // Unlike button() in the fixture, this one gets no Image and no Probe of its own, so recorded
    // calls come from target.
    Button& bare_button(const std::string& name) {
        return centred(name, canvas.game_object(), {0, 0}, {100, 100}).game_object().add_component<Button>();
    }
    int warnings() {
        int n = 0;
        for (const auto& line : engine.log().lines()) n += line.level != LogLevel::Info;
        return n;
    }

    Canvas& canvas;
    GameObject& target;
};

TEST_F(ClickTest, NamedClickRunsBindingsInOrderAndSelectsTheButton) {
    Button& b = bare_button("Play");
    b.add_binding(target, "Probe.Add", "5");
    b.add_binding(target, "Probe.Ping");
    b.add_binding(target, "Say", "hi");  // no type: the first component that has the operation
    EXPECT_EQ(events().current_selected(), nullptr);
    click("Play");
    frame();
    EXPECT_EQ(Probe::calls, (std::vector<std::string>{"Add 5", "Ping", "Say hi"}));
    EXPECT_EQ(events().current_selected(), &b.game_object());
    EXPECT_EQ(warnings(), 0);
}

TEST_F(ClickTest, ABrokenBindingLogsAndTheNextOneStillRuns) {
    GameObject& gone = engine.create_object("gone");
    gone.add_component<Probe>();
    // The Ref is taken while the object is still alive; destroying it below turns this into a
    // reference to a missing object.
    const Ref<GameObject> stale(&gone);
    const struct {
        const char* call;
        const char* argument;
        bool gone_target;
        const char* line;
    } cases[] = {
        {"Probe.Missing", "", false, "Button \"B\": Probe.Missing: no such operation"},
        {"Missing", "", false, "Button \"B\": Missing: no such operation"},
        {"Other.Ping", "", false, "Button \"B\": Other.Ping: \"target\" has no Other"},
        {"Probe.Add", "five", false, "Button \"B\": Probe.Add: cannot use the argument \"five\""},
        {"Probe.Ping", "", true, "Button \"B\": Probe.Ping: the target object is missing"},
        {"Probe.Boom", "", false, "Button \"B\": Probe.Boom failed: boom"},
    };
    engine.destroy(gone);
    frame();
    for (const auto& c : cases) {
        Button& b = bare_button("B");
        if (c.gone_target) {
            // The target and the call go into parallel lists by hand, because add_binding is given
            // a live object and this one is gone.
            b.onClickTargets.push_back(stale);
            b.onClickCalls.push_back(c.call);
        } else {
            b.add_binding(target, c.call, c.argument);
        }
        // A healthy second binding: the single "Ping" expected below must come from it, which
        // shows the first failure did not end the run.
        b.add_binding(target, "Probe.Ping");
        Probe::calls.clear();
        engine.log().clear();
        EXPECT_TRUE(events().click(b));
        EXPECT_TRUE(engine.log().contains(c.line)) << c.call;
        EXPECT_EQ(warnings(), 1) << c.call;
        EXPECT_EQ(Probe::calls, std::vector<std::string>{"Ping"}) << c.call;
        engine.destroy(b.game_object());
        frame();
    }
}

TEST_F(ClickTest, HiddenDisabledOrNonInteractableButtonsAreNotClicked) {
    const char* kinds[] = {"inactive parent", "disabled", "not interactable"};
    for (int k = 0; k < 3; ++k) {
        const char* kind = kinds[k];
        Button& b = bare_button("Play");
        b.add_binding(target, "Probe.Ping");
        // The button's own active flag stays set; it is hidden only through its parent.
        if (k == 0) canvas.game_object().set_active(false);
        if (k == 1) b.set_enabled(false);
        if (k == 2) b.interactable = false;
        engine.log().clear();
        click("Play");
        frame();
        EXPECT_TRUE(Probe::calls.empty()) << kind;
        EXPECT_EQ(events().current_selected(), nullptr) << kind;
        EXPECT_EQ(warnings(), 0) << kind;  // the name is known; the control is just not clickable now
        // Undoes the first case, so that the next button is not hidden as well.
        canvas.game_object().set_active(true);
        engine.destroy(b.game_object());
        frame();
    }
}

TEST_F(ClickTest, TheFirstClickableButtonOfThatNameWins) {
    Button& hidden = bare_button("Next");
    hidden.add_binding(target, "Probe.Say", "hidden");
    // The hidden button was made first, so a search that stopped at the first matching name would
    // give "Say hidden".
    hidden.game_object().set_active(false);
    Button& shown = bare_button("Next");
    shown.add_binding(target, "Probe.Say", "shown");
    click("Next");
    frame();
    EXPECT_EQ(Probe::calls, std::vector<std::string>{"Say shown"});
    EXPECT_EQ(events().current_selected(), &shown.game_object());
}

TEST_F(ClickTest, AnUnknownNameIsWarnedAboutOnce) {
    for (int i = 0; i < 3; ++i) {
        click("Nope");
        frame();
    }
    EXPECT_EQ(engine.log().count("Click on \"Nope\": no button has that name"), 1);
}

}  // namespace
}  // namespace fr::test
