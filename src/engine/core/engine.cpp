/*
 * Drives the game: each frame advances the clocks, then runs input, starts, fixed steps, updates,
 * routines, delayed calls, late steps, destroys and any pending scene load, in that order.
 * Destroying has stages: destroy() marks and queues, flush_destroys() runs the last hooks and ends
 * life tokens, and sweep_retired() frees whole trees. Code that holds a component across hooks
 * keeps its life token and checks the target, since a hook may remove it. Batches delay awake
 * until a scene or copy is fully built. Routines are only marked dead when stopped; run_routines()
 * frees them.
 */
#include "engine/core/engine.hpp"

#include <algorithm>
#include <atomic>
#include <cmath>

namespace fr {

// Numbers count up from 0 and are shared by every Engine in the process; the atomic keeps two
// threads from getting the same one.
int detail::next_service_slot() {
    static std::atomic<int> next{0};
    return next++;
}

// By index: a hook may create a service, which can move the list.
template <class Fn>
void Engine::for_each_service(Fn fn) {
    for (std::size_t i = 0; i < services_.size(); ++i) fn(*services_[i].second);
}

// A backend built by make_prefs replaces one passed in config.prefs, and with neither the prefs
// live in memory. The log clock captures this engine and reads the frame and time at the moment of
// the call, so the destructor has to unset it.
Engine::Engine(EngineConfig config) : random_(config.seed) {
    if (config.make_prefs) config.prefs = config.make_prefs(log_);
    if (!config.prefs) config.prefs = std::make_unique<MemoryPrefsBackend>();
    prefs_ = std::make_unique<PrefsStore>(std::move(config.prefs));
    prefs_->set_log(&log_);
    log_.set_clock([this](int& frame, double& time) {
        frame = frame_count_;
        time = time_;
    });
}

// Order matters: services hear of the unload while the objects still exist, the trees go while
// their hooks can still reach services, and the stepper lists are emptied before the services
// themselves go.
Engine::~Engine() {
    for_each_service([&](EngineService& s) { s.before_scene_unload(); });
    destroy_trees_now(root_list_, false);
    // Coroutine handles own nothing, so frames still suspended here must be destroyed by hand to
    // release their locals.
    for (auto& r : routines_) {
        if (r->handle) r->handle.destroy();
    }
    routines_.clear();
    service_by_slot_.clear();
    input_steppers_.clear();
    fixed_steppers_.clear();
    late_steppers_.clear();
    services_.clear();
    service_by_slot_.clear();  // a service's destructor may have looked another one up
    log_.set_clock(nullptr);
}

// ---------------------------------------------------------------- frame loop

void Engine::frame(float unscaled_dt) {
    if (!(unscaled_dt >= 0)) unscaled_dt = 0;  // also catches NaN
    // After a long stall game time falls behind real time, instead of the fixed steps having to
    // catch up on the whole gap.
    unscaled_dt = std::min(unscaled_dt, kMaxFrameDelta);
    // The serial rises at the start of the frame and frame_count_ at the end. Routines and delayed
    // calls compare serials to tell whether they were started in this same frame.
    ++frame_serial_;
    unscaled_delta_ = unscaled_dt;
    delta_ = unscaled_dt * time_scale_;
    unscaled_time_ += unscaled_dt;
    time_ += delta_;

    apply_input();
    // By index: a service made by a hook joins the same round, as it would at the end of the full list.
    for (std::size_t i = 0; i < input_steppers_.size(); ++i) input_steppers_[i]->input_step();
    // Starts are flushed twice: here so that a new component starts before its first fixed update,
    // and after the fixed steps so that one made by physics starts before its first update.
    flush_starts();
    run_fixed_steps();
    flush_starts();
    run_updates();
    run_routines();
    run_delayed_calls();
    for (std::size_t i = 0; i < late_steppers_.size(); ++i) late_steppers_[i]->late_step();
    // Runs after all the hooks of the frame, so objects destroyed during it are gone before a
    // scene load and before the render hook.
    flush_destroys();
    if (pending_scene_) {
        const int index = *pending_scene_;
        // Cleared before loading, so a load_scene() called by a hook of the new scene is kept for
        // the next frame.
        pending_scene_.reset();
        do_scene_load(index);
    }
    prefs_->end_frame();
    if (render_hook_) render_hook_();
    ++frame_count_;
}

// Events from the source are applied before the queued ones. Each is stamped with the current
// frame, whatever it carried before, and the observer sees it only after it has taken effect.
void Engine::apply_input() {
    input_.begin_frame();
    std::vector<InputEvent> events;
    if (input_source_) input_source_->events_for_frame(frame_count_, events);
    for (auto& e : queued_input_) events.push_back(std::move(e));
    queued_input_.clear();
    for (auto& e : events) {
        e.frame = frame_count_;
        input_.apply(e);
        if (input_observer_) input_observer_(e);
    }
}

// Loops until nothing is queued, because a start() may activate further components; those form the
// next batch, sorted on its own.
void Engine::flush_starts() {
    while (!pending_start_.empty()) {
        std::vector<Component*> batch;
        batch.swap(pending_start_);
        std::stable_sort(batch.begin(), batch.end(), runs_before);
        for (Component* c : batch) {
            // Cleared before the checks: a component skipped because it is inactive can then be
            // queued again by activate_component().
            c->start_queued_ = false;
            if (c->dying_ || c->destroy_pending_ || c->started_ || !c->is_active_and_enabled()) continue;
            // Set before the hook, so a component that disables and re-enables itself inside
            // start() is not queued for a second one.
            c->started_ = true;
            c->start();
        }
    }
}

// Keeps the step between an eighth of kFixedStep and kFixedStep. Half of kFixedStep is taken as it
// is, a hundredth becomes an eighth, twice becomes the full step, and zero or a negative value
// gives the full step.
void Engine::set_fixed_step(float s) {
    // NaN falls to the full step.
    fixed_step_ = s >= kFixedStep / 8 ? std::min(s, kFixedStep) : (s > 0 ? kFixedStep / 8 : kFixedStep);
}

// Spends scaled time in whole steps and carries the rest over. With a step of 0.02, a delta of
// 0.05 runs two steps and leaves 0.01 for the next frame. At a time scale of 0 nothing
// accumulates.
void Engine::run_fixed_steps() {
    fixed_accumulator_ += delta_;
    while (fixed_accumulator_ + kTimeEpsilon >= fixed_step_) {
        fixed_accumulator_ -= fixed_step_;
        in_fixed_step_ = true;
        // The second callback tells the walk which components ran only the empty base hook, which
        // sets the flag.
        fixed_updaters_.walk([](Component* c) { c->fixed_update(); },
                             [](const Component* c) { return c->no_fixed_update_; });
        for (std::size_t i = 0; i < fixed_steppers_.size(); ++i) fixed_steppers_[i]->fixed_step(fixed_step_);
        in_fixed_step_ = false;
    }
    // The epsilon lets a step run when rounding left the sum a hair short, which can push the
    // remainder just below zero.
    if (fixed_accumulator_ < 0) fixed_accumulator_ = 0;
}

void Engine::run_updates() {
    updaters_.walk([](Component* c) { c->update(); }, [](const Component* c) { return c->no_update_; });
}

// ---------------------------------------------------------------- routines

RoutineId Engine::start_routine(Component& owner, Routine routine) {
    // From here the coroutine frame belongs to the engine and must be destroyed by hand: below
    // when the start is refused, in run_routines() once dead, or in the destructor. A return of 0
    // means nothing was started. A disabled component on an active object may still start
    // routines.
    Routine::Handle handle = routine.release();
    if (!handle) return 0;
    if (!owner.game_object().active_in_hierarchy() || owner.destroy_pending_) {
        log_.warning("Routine not started: '" + owner.game_object().name() + "' is inactive");
        handle.destroy();
        return 0;
    }
    auto entry = std::make_unique<RoutineEntry>();
    entry->id = next_routine_id_++;
    entry->handle = handle;
    entry->owner = &owner;
    // The token outlives the component, so run_routines() can tell that the owner is gone without
    // touching the raw pointer.
    entry->owner_token = owner.life_token();
    RoutineEntry& r = *entry;
    const RoutineId id = r.id;
    routines_.push_back(std::move(entry));
    // The first segment runs now; `r` stays valid because entries are heap-held.
    if (resume(r)) accept_wait(r);
    // A routine that already finished in its first segment still returns its id; its dead entry
    // stays until the next run_routines().
    return id;
}

// Runs one segment, up to the next wait or the end, and returns true only if the routine should go
// on waiting. An exception that escaped the coroutine is held in its promise; it is rethrown here
// just to log its message, and ends that routine alone.
bool Engine::resume(RoutineEntry& r) {
    r.handle.resume();
    auto& promise = r.handle.promise();
    if (promise.error) {
        try {
            std::rethrow_exception(promise.error);
        } catch (const std::exception& e) {
            log_.error(std::string("Routine failed: ") + e.what());
        } catch (...) {
            log_.error("Routine failed: unknown exception");
        }
        r.dead = true;
        return false;
    }
    if (r.handle.done()) {
        r.dead = true;
        return false;
    }
    // The segment may have stopped its own routine or deactivated its owner, which sets the flag
    // while the frame is still running.
    return !r.dead;
}

// Moves the wait request out of the promise and turns a duration into a point on the matching
// clock: a wait of 2 scaled seconds at time 10 gives a target of 12. The recorded serial keeps the
// routine from resuming in the same frame.
void Engine::accept_wait(RoutineEntry& r) {
    WaitRequest& w = r.handle.promise().wait;
    r.kind = w.kind;
    r.start_frame = frame_serial_;
    r.predicate = std::move(w.predicate);
    switch (w.kind) {
        case WaitKind::Seconds: r.target = time_ + w.seconds; break;
        case WaitKind::UnscaledSeconds: r.target = unscaled_time_ + w.seconds; break;
        default: r.target = 0; break;
    }
    // Resets the promise's request, so this wait cannot be taken for the next one.
    w = WaitRequest{};
}

void Engine::run_routines() {
    const std::size_t n = routines_.size();  // routines started below wait for the next frame
    for (std::size_t i = 0; i < n; ++i) {
        RoutineEntry& r = *routines_[i];
        if (r.dead) continue;
        // The token is checked first; r.owner may point to freed memory once the target is null.
        Component* owner = r.owner_token->target ? r.owner : nullptr;
        // An inactive object ends its routines for good rather than pausing them. The owner's
        // enabled flag is not looked at.
        if (!owner || owner->destroy_pending_ || owner->dying_ || !owner->game_object().active_in_hierarchy()) {
            r.dead = true;
            continue;
        }
        // Even a zero wait lasts until the next frame: started at serial 7, a routine can resume
        // at 8 at the earliest.
        if (frame_serial_ <= r.start_frame) continue;
        bool ready = false;
        switch (r.kind) {
            case WaitKind::Seconds: ready = time_ + kTimeEpsilon >= r.target; break;
            case WaitKind::UnscaledSeconds: ready = unscaled_time_ + kTimeEpsilon >= r.target; break;
            case WaitKind::NextFrame:
            case WaitKind::None: ready = true; break;
            case WaitKind::Until: ready = !r.predicate || r.predicate(); break;
        }
        if (!ready) continue;
        RoutineEntry* entry = routines_[i].get();  // the vector may grow inside resume
        if (resume(*entry)) accept_wait(*entry);
    }
    // Frames are destroyed only after the loop, since a routine may mark itself or another dead
    // while its own code is still on the stack.
    for (auto& r : routines_) {
        if (r->dead && r->handle) {
            r->handle.destroy();
            r->handle = {};
        }
    }
    std::erase_if(routines_, [](const std::unique_ptr<RoutineEntry>& r) { return r->dead; });
}

// Only marks the entry, so a routine may safely stop itself; an unknown id does nothing.
void Engine::stop_routine(RoutineId id) {
    for (auto& r : routines_) {
        if (r->id == id) r->dead = true;
    }
}

void Engine::stop_routines_of(const Component& owner) {
    for (auto& r : routines_) {
        if (r->owner == &owner) r->dead = true;
    }
}

// The serial keeps the call out of the current frame, so a delay of 0 runs in the next one.
void Engine::invoke(Component& owner, float delay, std::function<void()> call) {
    delayed_.push_back({owner.life_token(), time_ + delay, frame_serial_, std::move(call)});
}

// Due calls are moved out before any runs, because a call may invoke() again and change delayed_.
// Calls due in the same frame run in the order they were invoked, not by target time.
void Engine::run_delayed_calls() {
    std::vector<DelayedCall> due;
    for (auto it = delayed_.begin(); it != delayed_.end();) {
        if (!it->owner->target) {
            it = delayed_.erase(it);
        } else if (frame_serial_ > it->start_frame && time_ + kTimeEpsilon >= it->target) {
            due.push_back(std::move(*it));
            it = delayed_.erase(it);
        } else {
            ++it;
        }
    }
    for (auto& d : due) {
        // Looked up again here, as an earlier call of this round may have destroyed the owner. An
        // inactive or disabled owner still gets its call.
        auto* owner = static_cast<Component*>(d.owner->target);
        if (owner && !owner->destroy_pending_) d.call();
    }
}

// ---------------------------------------------------------------- objects

void Engine::attach_root(GameObject& o) { root_list_.push_back(&o); }

// Keeps the order of the remaining roots, which find_object() searches in. An object that is not
// listed is ignored.
void Engine::detach_root(GameObject& o) {
    auto it = std::find(root_list_.begin(), root_list_.end(), &o);
    if (it != root_list_.end()) root_list_.erase(it);
}

GameObject& Engine::create_object(std::string name, GameObject* parent) {
    auto owned = std::make_unique<GameObject>(*this, std::move(name));
    GameObject& o = *owned;
    // The object's own index in objects_, which lets sweep_retired() remove it without a search.
    // Whoever reorders objects_ must update it.
    o.slot_ = objects_.size();
    objects_.push_back(std::move(owned));
    if (parent) {
        o.parent_ = parent;
        parent->children_.push_back(&o);
        // The parent counts children by their own active flag, not by whether they are active in
        // the hierarchy; each change of parent or flag must keep this count right.
        if (o.active_self_) ++parent->active_children_;
    } else {
        attach_root(o);
    }
    o.active_in_hierarchy_ = o.active_self_ && (!parent || parent->active_in_hierarchy_);
    return o;
}

void Engine::on_component_added(Component& c) {
    // A type with no per-frame work is known from its class: it never joins those walks, not even for
    // the one call that would show its hook to be empty.
    const ComponentType& type = c.component_type();
    if (!type.updates(c)) c.no_update_ = true;
    if (!type.fixed_updates(c)) c.no_fixed_update_ = true;
    // Ids normally arrive in rising order, which allows the binary search in unlist_component(). A
    // component constructed early but added late, say id 3 after id 5, breaks that, and the flag
    // then stays false.
    if (!components_.empty() && components_.back()->instance_id() > c.instance_id()) components_by_id_ = false;
    components_.push_back(&c);
    // The newest id sorts last among its order, so this keeps the list sorted without a full sort.
    ++components_generation_;
    ++structure_generation_;
    // On an inactive object awake waits until refresh_active() first finds the object active.
    if (!c.game_object().active_in_hierarchy()) return;
    if (batch_depth_ > 0) {
        pending_awake_.push_back(&c);
    } else {
        awake_component(c);
    }
}

// The flag is set before the hook, so nested calls cannot awake twice and a change of enabled
// state inside awake() takes effect at once. That may already have called on_enable, hence the
// check of enable_called_.
void Engine::awake_component(Component& c) {
    if (c.awoken_) return;
    c.awoken_ = true;
    c.awake();
    if (c.is_active_and_enabled() && !c.enable_called_ && !c.dying_) activate_component(c);
}

// Batches nest, and only the outermost end runs the awakes. The depth is already 0 by then, so a
// component added by one of these hooks awakes immediately unless a new batch is open.
void Engine::end_batch() {
    if (batch_depth_ == 0 || --batch_depth_ > 0) return;
    std::vector<Component*> batch;
    batch.swap(pending_awake_);
    std::stable_sort(batch.begin(), batch.end(), runs_before);
    std::vector<std::shared_ptr<LifeToken>> tokens;
    tokens.reserve(batch.size());
    // Tokens are taken before the first awake, since any of these hooks may remove a component
    // later in the list.
    for (Component* c : batch) tokens.push_back(c->life_token());
    for (auto& t : tokens) {
        auto* c = static_cast<Component*>(t->target);
        if (c && !c->dying_ && c->game_object().active_in_hierarchy()) awake_component(*c);
    }
}

// Lists and flag are set before on_enable(), so a component that disables itself in the hook is
// cleanly taken out again. start() is only queued here, and just for a component that has never
// started.
void Engine::activate_component(Component& c) {
    if (!c.no_update_) updaters_.add(c);
    if (!c.no_fixed_update_) fixed_updaters_.add(c);
    c.enable_called_ = true;
    c.on_enable();
    if (!c.started_ && !c.start_queued_) {
        c.start_queued_ = true;
        pending_start_.push_back(&c);
    }
}

void Engine::unlist(Component& c) {
    updaters_.remove(c);
    fixed_updaters_.remove(c);
}

// Does nothing unless an on_enable is still open, so the two hooks stay paired. Routines stop
// before on_disable() runs.
void Engine::deactivate_component(Component& c) {
    if (!c.enable_called_) return;
    c.enable_called_ = false;
    unlist(c);
    stop_routines_of(c);
    c.on_disable();
}

// Before awake, or on an inactive object, only the stored flag matters: awake_component() or
// refresh_active() reads it later.
void Engine::on_enabled_changed(Component& c) {
    if (!c.game_object().active_in_hierarchy() || !c.awoken_) return;
    if (c.enabled_ && !c.enable_called_) {
        activate_component(c);
    } else if (!c.enabled_ && c.enable_called_) {
        c.enable_called_ = false;
        unlist(c);
        c.on_disable();  // a disabled component keeps its routines, as a deactivated object does not
    }
}

void Engine::on_active_changed(GameObject& o) {
    refresh_active(o, o.parent_ ? o.parent_->active_in_hierarchy_ : true);
}

// Stops where the effective state does not change, since everything below depends only on it:
// switching on a child of an inactive parent calls no hooks.
void Engine::refresh_active(GameObject& o, bool parent_active) {
    const bool now = parent_active && o.active_self_;
    if (now == o.active_in_hierarchy_) return;
    o.active_in_hierarchy_ = now;
    // Copy: hooks may add components or children.
    std::vector<std::shared_ptr<LifeToken>> comps;
    for (auto& c : o.components_) comps.push_back(c->life_token());
    for (auto& t : comps) {
        auto* c = static_cast<Component*>(t->target);
        // A hook may switch the object back; the nested call has then dealt with the components,
        // so the rest of this loop is skipped.
        if (!c || c->dying_ || o.active_in_hierarchy_ != now) continue;
        if (now) {
            if (!c->awoken_) {
                if (batch_depth_ > 0) {
                    pending_awake_.push_back(c);
                } else {
                    awake_component(*c);
                }
            } else if (c->enabled_ && !c->enable_called_) {
                activate_component(*c);
            }
        } else {
            deactivate_component(*c);
        }
    }
    // Children get the object's current state rather than `now`, because a hook above may have
    // changed it.
    auto children = o.children_;
    for (auto* child : children) refresh_active(*child, o.active_in_hierarchy_);
}

// Marks the whole subtree at once, so component look-ups skip it from now on, but queues only its
// top. The hooks and the freeing wait for flush_destroys(). A child destroyed earlier has its own
// queue entry, which is handled before this one.
void Engine::destroy(GameObject& object) {
    if (object.destroy_pending_) return;
    std::vector<GameObject*> subtree;
    collect_subtree(object, subtree);
    for (auto* o : subtree) {
        o->destroy_pending_ = true;
        for (auto& c : o->components_) c->destroy_pending_ = true;
    }
    ++structure_generation_;  // look-ups skip what waits for destroying
    pending_destroy_.push_back(object.life_token());
}

void Engine::destroy(Component& component) {
    if (component.destroy_pending_) return;
    component.destroy_pending_ = true;
    ++structure_generation_;
    pending_destroy_.push_back(component.life_token());
}

// Repeats until the queue is empty, because on_disable and on_destroy hooks may destroy more. An
// entry whose target already went with a parent's tree has a null token and is skipped.
void Engine::flush_destroys() {
    std::vector<GameObject*> freed;
    while (!pending_destroy_.empty()) {
        auto batch = std::move(pending_destroy_);
        // A moved-from vector has no guaranteed content, so it is emptied explicitly before hooks
        // add to it.
        pending_destroy_.clear();
        for (auto& token : batch) {
            Object* target = token->target;
            if (!target) continue;
            if (auto* o = dynamic_cast<GameObject*>(target)) {
                retire_tree(*o, freed);
            } else if (auto* c = dynamic_cast<Component*>(target)) {
                destroy_component_now(*c);
            }
        }
        // One purge for all the trees of the batch, as in a scene unload.
        sweep_retired(freed);
        freed.clear();
    }
}

// Lists a parent before its descendants; retire_tree() walks the result backwards to reach the
// leaves first.
void Engine::collect_subtree(GameObject& o, std::vector<GameObject*>& out) {
    out.push_back(&o);
    for (auto* c : o.children_) collect_subtree(*c, out);
}

void Engine::destroy_now(GameObject& root) {
    std::vector<GameObject*> freed;
    retire_tree(root, freed);
    sweep_retired(freed);
}

// Takes the roots by value because retiring one removes it from root_list_, which callers pass in.
// With keep_kept, roots marked by keep_across_loads() are spared with everything below them.
void Engine::destroy_trees_now(std::vector<GameObject*> roots, bool keep_kept) {
    std::vector<GameObject*> freed;
    for (GameObject* r : roots) {
        if (!keep_kept || !r->kept_) retire_tree(*r, freed);
    }
    sweep_retired(freed);
}

// Runs the last hooks of a tree, cuts it from its parent or the root list and ends its life
// tokens, but frees nothing. The objects are appended to `freed`, and the caller must hand that to
// sweep_retired().
void Engine::retire_tree(GameObject& root, std::vector<GameObject*>& freed) {
    std::vector<GameObject*> subtree;
    collect_subtree(root, subtree);
    std::vector<Component*> dying;
    for (auto* o : subtree) {
        o->destroy_pending_ = true;
        for (auto& c : o->components_) {
            c->destroy_pending_ = true;
            dying.push_back(c.get());
        }
    }
    // Every on_disable in the tree comes before the first on_destroy, so no on_disable hook meets
    // a sibling that was already torn down here.
    for (auto* c : dying) deactivate_component(*c);
    for (auto* c : dying) {
        // A component that never awoke gets no on_destroy either, but is still marked as dying
        // below.
        if (c->awoken_ && !c->dying_) {
            c->dying_ = true;
            c->on_destroy();
        }
        c->dying_ = true;
    }
    // Hooks above may have added components; mark everything that exists now. From here on the tree
    // counts as gone for look-ups; the lists themselves are purged in the sweep.
    subtree.clear();
    collect_subtree(root, subtree);
    for (auto* o : subtree) {
        for (auto& c : o->components_) {
            c->dying_ = true;
            c->retired_ = true;
        }
    }
    ++components_generation_;
    ++structure_generation_;
    // Must come before the kill() calls below, while the owners' tokens still have a target.
    for (auto& r : routines_) {
        if (!r->dead && r->owner_token->target && r->owner->dying_) r->dead = true;
    }

    if (root.parent_) {
        auto& siblings = root.parent_->children_;
        siblings.erase(std::find(siblings.begin(), siblings.end(), &root));
        if (root.active_self_) --root.parent_->active_children_;
        root.parent_ = nullptr;
    } else {
        detach_root(root);
    }
    // Leaves first, so no child outlives its parent when the sweep frees them in this order.
    for (auto it = subtree.rbegin(); it != subtree.rend(); ++it) {
        GameObject* o = *it;
        for (auto& c : o->components_) c->kill();
        o->kill();
        freed.push_back(o);
    }
}

// Removes the retired components from the engine's lists, then frees the objects. `freed` must
// have children before parents.
void Engine::sweep_retired(const std::vector<GameObject*>& freed) {
    if (freed.empty()) return;
    // With 1000 components listed, 10 dying ones give 320 and are looked up singly; 40 give 1280
    // and take the single pass.
    std::size_t dying = 0;
    for (GameObject* o : freed) dying += o->components_.size();
    // A few components (a pickup, a burst) are looked up one by one; many (a scene) in one pass.
    if (dying * 32 < components_.size()) {
        for (GameObject* o : freed) {
            for (auto& c : o->components_) {
                unlist_component(*c);
                updaters_.forget(*c);
                fixed_updaters_.forget(*c);
            }
        }
    } else {
        std::erase_if(components_, [](Component* c) { return c->dying_; });
        updaters_.forget_dying();
        fixed_updaters_.forget_dying();
    }
    // These lists hold raw pointers, so they must drop the dying components before the memory
    // goes.
    std::erase_if(pending_start_, [](Component* c) { return c->dying_; });
    std::erase_if(pending_awake_, [](Component* c) { return c->dying_; });
    ++components_generation_;
    ++structure_generation_;
    // Objects about to be freed leave the moved list (every object marked for destroying is freed in
    // this flush, so dropping the others marked too is harmless).
    std::erase_if(moved_, [](GameObject* o) {
        if (!o->destroy_pending_) return false;
        // Keeps the flag in step with the list: it is set only while the object is in moved_.
        o->transform_.queued_ = false;
        return true;
    });
    for (GameObject* o : freed) {
        o->children_.clear();
        o->components_.clear();
        const std::size_t slot = o->slot_;
        // Fills the gap with the last object instead of shifting: freeing slot 2 of 5 moves the
        // object from slot 4 to 2 and corrects its slot_. The order of objects_ therefore means
        // nothing.
        if (slot != objects_.size() - 1) {
            std::swap(objects_[slot], objects_.back());
            objects_[slot]->slot_ = slot;
        }
        objects_.pop_back();
    }
}

// The single-component counterpart of retire_tree() and sweep_retired(), with the same hook order.
// The last line frees the component, so `c` is invalid afterwards and the owner is fetched up
// front.
void Engine::destroy_component_now(Component& c) {
    GameObject& owner = c.game_object();
    deactivate_component(c);
    if (c.awoken_ && !c.dying_) {
        c.dying_ = true;
        c.on_destroy();
    }
    c.dying_ = true;
    for (auto& r : routines_) {
        if (r->owner == &c) r->dead = true;
    }
    unlist_component(c);
    updaters_.forget(c);
    fixed_updaters_.forget(c);
    std::erase(pending_start_, &c);
    std::erase(pending_awake_, &c);
    ++components_generation_;
    ++structure_generation_;
    c.kill();
    auto& list = owner.components_;
    list.erase(std::find_if(list.begin(), list.end(), [&](auto& p) { return p.get() == &c; }));
}

// Binary search by id while the list is known to be sorted, otherwise a linear search. Both keep
// the order of what remains.
void Engine::unlist_component(Component& c) {
    if (components_by_id_) {
        const auto it = std::lower_bound(components_.begin(), components_.end(), &c,
                                         [](const Component* a, const Component* b) {
                                             return a->instance_id() < b->instance_id();
                                         });
        if (it != components_.end() && *it == &c) {
            components_.erase(it);
            return;
        }
    }
    std::erase(components_, &c);
}

// Queues the object straight away, so the next take_moved() reports it even if it has not moved.
// The queued_ flag keeps it from being listed twice.
void Engine::watch_moves(GameObject& object) {
    Transform& t = object.transform_;
    t.watched_ = true;
    if (!t.queued_) {
        t.queued_ = true;
        moved_.push_back(&object);
    }
}

// Swaps buffers, so the caller's old storage is reused for the next round, and clears the flags so
// each object can be queued again.
void Engine::take_moved(std::vector<GameObject*>& out) {
    out.clear();
    out.swap(moved_);
    for (GameObject* o : out) o->transform_.queued_ = false;
}

// Scene loads check kept_ on roots only, so a child is first detached from its parent. Its own
// children stay with it.
void Engine::keep_across_loads(GameObject& object) {
    if (object.parent_) object.transform_.set_parent(nullptr, true);
    object.kept_ = true;
}

// Depth first, in root and child order; children are pushed in reverse so the first is popped
// first. With roots A (children A1, A2) and B, the order is A, A1, A2, B. An inactive object hides
// its whole subtree.
GameObject* Engine::find_object(std::string_view name) const {
    std::vector<GameObject*> stack(root_list_.rbegin(), root_list_.rend());
    while (!stack.empty()) {
        GameObject* o = stack.back();
        stack.pop_back();
        if (!o->active_in_hierarchy_ || o->destroy_pending_) continue;
        if (o->name_ == name) return o;
        for (auto it = o->children_.rbegin(); it != o->children_.rend(); ++it) stack.push_back(*it);
    }
    return nullptr;
}

std::vector<GameObject*> Engine::roots() const { return root_list_; }

// ---------------------------------------------------------------- copies

GameObject& Engine::copy_tree(const GameObject& original, GameObject* parent, CopyMap& map) {
    // Callers must hold a batch open: otherwise components would awake here, before
    // remap_into_copy() has corrected their references and before their children exist.
    GameObject& copy = create_object(original.name_, parent);
    // Sized once: a track piece's copies would otherwise regrow these lists object by object.
    copy.reserve(original.components_.size(), original.children_.size());
    map.copies.emplace_back(&original, &copy);
    copy.tag_ = original.tag_;
    copy.layer_ = original.layer_;
    // create_object() counted the copy by its initial flag, so the parent's count moves by one if
    // the original's flag differs.
    if (parent && copy.active_self_ != original.active_self_) {
        parent->active_children_ += original.active_self_ ? 1 : -1;
    }
    copy.active_self_ = original.active_self_;
    copy.active_in_hierarchy_ = copy.active_self_ && (!parent || parent->active_in_hierarchy_);
    copy.transform_.local_position_ = original.transform_.local_position_;
    copy.transform_.local_rotation_ = original.transform_.local_rotation_;
    copy.transform_.local_scale_ = original.transform_.local_scale_;
    // The local values were written directly, so the cached results have to be marked stale by
    // hand.
    copy.transform_.local_dirty_ = true;
    copy.transform_.dirty_ = true;
    copy.transform_.position_dirty_ = true;
    for (auto& src : original.components_) {
        if (src->destroy_pending_) continue;
        const ComponentType& type = src->component_type();
        std::unique_ptr<Component> c = type.create();
        c->enabled_ = src->enabled_;
        c->owner_ = &copy;
        // Only the fields listed in describe() are copied; other members keep what create() gave
        // them. add_component() comes last, so the component is complete before the engine sees
        // it.
        for (const FieldInfo& f : type.fields()) f.copy(*src, *c);
        map.copies.emplace_back(src.get(), c.get());
        map.components.push_back(c.get());
        copy.add_component(std::move(c));
    }
    for (auto* child : original.children_) {
        if (!child->destroy_pending_) copy_tree(*child, &copy, map);
    }
    return copy;
}

// References that pointed inside the original tree now point at the matching copies.
void Engine::remap_into_copy(CopyMap& map) {
    auto& copies = map.copies;
    // std::less gives a total order even for pointers to unrelated objects, which plain < does not
    // promise.
    const std::less<const Object*> before;
    std::sort(copies.begin(), copies.end(),
              [&](const auto& a, const auto& b) { return before(a.first, b.first); });
    for (Component* c : map.components) {
        for (const FieldInfo& f : c->component_type().fields()) {
            if (!f.for_each_ref) continue;
            f.for_each_ref(*c, [&](RefBase& ref) {
                const Object* target = ref.object();
                auto it =
                    std::lower_bound(copies.begin(), copies.end(), target,
                                     [&](const auto& e, const Object* o) { return before(e.first, o); });
                // A reference to something outside the original tree is not in the map and keeps
                // its target, so copies share it.
                if (it != copies.end() && it->first == target) ref.set_token(it->second->life_token());
            });
        }
    }
}

// The copy keeps the original's local pose under the new parent. References are remapped before
// end_batch(), so awake() already sees the right ones.
GameObject& Engine::instantiate_local(const GameObject& original, Transform& parent) {
    begin_batch();
    CopyMap map;
    GameObject& copy = copy_tree(original, &parent.game_object(), map);
    remap_into_copy(map);
    end_batch();
    return copy;
}

GameObject& Engine::instantiate(const GameObject& original, glm::vec3 position, glm::quat rotation,
                                Transform* parent) {
    // Build detached from any parent so the copy's awake already sees its final pose.
    begin_batch();
    CopyMap map;
    GameObject& copy = copy_tree(original, parent ? &parent->game_object() : nullptr, map);
    // Replaces the pose copied from the original's top object, once the parent is set. Objects
    // below keep their local poses and follow it.
    copy.transform_.set_position(position);
    copy.transform_.set_rotation(rotation);
    remap_into_copy(map);
    end_batch();
    return copy;
}

// The copy becomes a root at the original's position and rotation, but takes only its local scale.
GameObject& Engine::instantiate(const GameObject& original) {
    return instantiate(original, original.transform_.position(), original.transform_.rotation(), nullptr);
}

// ---------------------------------------------------------------- scenes

int Engine::add_scene(SceneBuilder builder) {
    // The returned index is the scene's number for load_scene(): the first scene added is 0.
    scenes_.push_back(std::move(builder));
    return static_cast<int>(scenes_.size()) - 1;
}

// Takes effect near the end of the frame; if called several times before that, the last index
// wins.
void Engine::load_scene(int index) { pending_scene_ = index; }

// Frees the old scene's objects before returning, so it must not be called from a hook of a
// component that would go with them.
void Engine::load_scene_now(int index) { do_scene_load(index); }

void Engine::do_scene_load(int index) {
    // Checked before anything is torn down, so a bad index leaves the current scene untouched.
    if (index < 0 || index >= static_cast<int>(scenes_.size())) {
        log_.error("Scene " + std::to_string(index) + " does not exist; staying in the current scene");
        return;
    }
    for_each_service([&](EngineService& s) { s.before_scene_unload(); });
    flush_destroys();
    destroy_trees_now(root_list_, true);
    // Drops the calls whose owners went with the old scene; those of kept objects stay pending.
    delayed_.erase(std::remove_if(delayed_.begin(), delayed_.end(), [](auto& d) { return !d.owner->target; }),
                   delayed_.end());
    scene_index_ = index;
    // The batch holds back every awake until the builder has created the whole scene. Services are
    // told after those awakes; the starts follow at the next flush_starts().
    begin_batch();
    scenes_[static_cast<std::size_t>(index)](*this);
    end_batch();
    for_each_service([&](EngineService& s) { s.after_scene_load(); });
}

}  // namespace fr
