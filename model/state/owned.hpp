// Owned<T>: how the state holds a process object whose type belongs to a room above the state
// (the transport scheme, the kinetics, the heat exchange, the waterbody links, the snapshot).
// The state's floor sees only a declaration of T. The room that makes the object hands over a
// std::unique_ptr<T>; the conversion is compiled there, where T is complete, and stores the
// deleter, so destroying the state never needs T's definition.
#pragma once

#include <memory>

namespace y4 {

template <class T>
class Owned {
public:
    Owned() = default;
    Owned(std::unique_ptr<T>&& p) : p_(p.release(), &destroy) {}  // NOLINT: converts on purpose
    Owned& operator=(std::unique_ptr<T>&& p) {
        p_ = Ptr(p.release(), &destroy);
        return *this;
    }

    T* get() const { return p_.get(); }
    T* operator->() const { return p_.get(); }
    T& operator*() const { return *p_; }
    explicit operator bool() const { return static_cast<bool>(p_); }
    void reset() { p_.reset(); }

private:
    static void destroy(T* p) { delete p; }
    using Ptr = std::unique_ptr<T, void (*)(T*)>;
    Ptr p_{nullptr, nullptr};
};

}  // namespace y4
