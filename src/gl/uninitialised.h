// uninitialised.h: an allocator whose vectors grow without zeroing the new
// elements, for lists that are written right after they grow (a frame's
// vertices, indices and set-up triangles).
#pragma once

#include <memory>
#include <utility>

namespace gl {

template <class T>
struct Uninitialised : std::allocator<T> {
    template <class U>
    struct rebind {
        using other = Uninitialised<U>;
    };
    Uninitialised() = default;
    template <class U>
    Uninitialised(const Uninitialised<U>&) noexcept {}
    template <class U>
    void construct(U* p) noexcept { ::new ((void*)p) U; }
    template <class U, class... Args>
    void construct(U* p, Args&&... args) { ::new ((void*)p) U(std::forward<Args>(args)...); }
};

}   // namespace gl
