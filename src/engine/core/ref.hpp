// Weak references between scene objects and components.
//
// Every Object owns a LifeToken; a Ref holds the token, not the object, so it reads as empty the moment
// the target is destroyed. This is what lets a static "Instance" registered in an earlier scene count as
// none after a reload, and what keeps tweens and routines from touching dead objects.
#pragma once

#include <memory>

namespace fr {

class Object;

struct LifeToken {
    Object* target = nullptr;
};

// Untyped part of every Ref: the reflection and the copier work on this.
class RefBase {
public:
    RefBase() = default;
    explicit RefBase(std::shared_ptr<LifeToken> token) : token_(std::move(token)) {}

    Object* object() const { return token_ ? token_->target : nullptr; }
    bool empty() const { return object() == nullptr; }
    explicit operator bool() const { return !empty(); }
    void reset() { token_.reset(); }
    const std::shared_ptr<LifeToken>& token() const { return token_; }
    void set_token(std::shared_ptr<LifeToken> token) { token_ = std::move(token); }

    friend bool operator==(const RefBase& a, const RefBase& b) { return a.object() == b.object(); }

protected:
    std::shared_ptr<LifeToken> token_;
};

template <class T>
class Ref : public RefBase {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* target);  // defined in object.hpp, where Object is complete
    Ref(T& target) : Ref(&target) {}

    T* get() const { return static_cast<T*>(object()); }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    Ref& operator=(T* target) { return *this = Ref(target); }
};

}  // namespace fr
