// SdkEvent: a list of handlers that an SDK stand-in raises. Handlers run in the order they subscribed.
// A handler may name an owning scene object; once that object is destroyed the handler is dropped, so an
// SDK never calls into a dead component. Subscribing is written to the SDK's call record (when given) so
// the order of set-up calls can be checked.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/object.hpp"

namespace fr {

template <class... Args>
class SdkEvent {
public:
    using Handler = std::function<void(Args...)>;

    explicit SdkEvent(std::string name = {}, std::vector<std::string>* record = nullptr)
        : name_(std::move(name)), record_(record) {}
    SdkEvent(const SdkEvent&) = delete;
    SdkEvent& operator=(const SdkEvent&) = delete;

    void subscribe(Handler handler) { add(nullptr, std::move(handler)); }
    void subscribe(const Object& owner, Handler handler) { add(owner.life_token(), std::move(handler)); }

    // Calls every live handler; handlers subscribed while raising wait for the next raise.
    void raise(Args... args) {
        const std::size_t n = handlers_.size();
        for (std::size_t i = 0; i < n && i < handlers_.size(); ++i) {
            if (handlers_[i].owned && !handlers_[i].owner->target) continue;
            Handler h = handlers_[i].handler;  // a handler may subscribe and grow the list
            h(args...);
        }
        std::erase_if(handlers_, [](const Entry& e) { return e.owned && !e.owner->target; });
    }

    std::size_t handler_count() const {
        std::size_t n = 0;
        for (auto& e : handlers_) n += !e.owned || e.owner->target ? 1 : 0;
        return n;
    }
    const std::string& name() const { return name_; }

private:
    struct Entry {
        bool owned = false;
        std::shared_ptr<LifeToken> owner;
        Handler handler;
    };

    void add(std::shared_ptr<LifeToken> owner, Handler handler) {
        if (!handler) return;
        const bool owned = owner != nullptr;
        handlers_.push_back({owned, std::move(owner), std::move(handler)});
        if (record_) record_->push_back("subscribe " + name_);
    }

    std::string name_;
    std::vector<std::string>* record_;
    std::vector<Entry> handlers_;
};

}  // namespace fr
