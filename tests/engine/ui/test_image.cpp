/*
 * Checks that an image's fill amount reads between 0 and 1 whether it is written by the setter, by
 * the tween accessors or straight into the reflected field, and that copies carry it along.
 */
#include <cmath>
#include <limits>

#include "ui_fixture.hpp"

namespace fr::test {
namespace {

using ImageTest = UiTest;

TEST_F(ImageTest, FillIsClampedOnEveryWrite) {
    Image& image = engine.create_object("bar").add_component<Image>();
    const float inf = std::numeric_limits<float>::infinity();
    const struct {
        float written, read;
    } cases[] = {{0.5f, 0.5f}, {1.2f, 1.0f}, {-0.3f, 0.0f}, {NAN, 0.0f},
                 {inf, 1.0f},  {-inf, 0.0f}, {1.0f, 1.0f}};
    for (const auto& c : cases) {
        // Starts from a value that no case expects, so an ignored write shows up: NAN has to read
        // as 0, not as the earlier 0.25.
        image.set_fill_amount(0.25f);
        image.set_fill_amount(c.written);
        EXPECT_EQ(image.fill_amount(), c.read) << "wrote " << c.written;
        // The tween setter goes through the same clamp.
        image.fill_amount_setter()(c.written);
        EXPECT_EQ(image.fill_amount_getter()(), c.read) << "tweened to " << c.written;
    }
}

TEST_F(ImageTest, FillWrittenStraightIntoTheFieldReadsClampedAndCopiesCarryIt) {
    GameObject& o = engine.create_object("bar");
    Image& image = o.add_component<Image>();
    // Going through the type's field bypasses set_fill_amount, so the clamp has to happen on
    // reading as well.
    const FieldInfo* field = Image::static_type().field("fillAmount");
    ASSERT_NE(field, nullptr);
    *static_cast<float*>(field->address(image)) = 1.7f;  // what a scene file with 1.7 does
    EXPECT_EQ(image.fill_amount(), 1.0f);

    image.set_fill_amount(0.3f);
    image.sprite = "green";
    const Image* copy = engine.instantiate(o).get_component<Image>();
    ASSERT_NE(copy, nullptr);
    EXPECT_FLOAT_EQ(copy->fill_amount(), 0.3f);
    EXPECT_EQ(copy->sprite, "green");
}

TEST_F(ImageTest, TweenAccessorsOutliveTheImageSafely) {
    GameObject& o = engine.create_object("bar");
    Image& image = o.add_component<Image>();
    auto get = image.fill_amount_getter();
    auto set = image.fill_amount_setter();
    engine.destroy(o);
    frame();
    set(0.5f);
    // The setter wrote 0.5 after the image was gone; the getter answers 0 instead of reaching into
    // the dead component.
    EXPECT_EQ(get(), 0.0f);
}

}  // namespace
}  // namespace fr::test
