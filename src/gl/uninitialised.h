// uninitialised.h: a growable list of plain values whose new elements are left
// uninitialised, for lists that are written right after they grow and emptied
// every frame (a frame's vertices, indices and set-up triangles): growing costs
// nothing but the occasional reallocation, and clearing keeps the memory.
#pragma once

#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <new>
#include <type_traits>
#include <utility>

namespace gl {

template <class T>
class PodList {
    static_assert(std::is_trivially_copyable<T>::value, "a list of plain values");

public:
    PodList() = default;
    PodList(const PodList&) = delete;
    PodList& operator=(const PodList&) = delete;
    PodList(PodList&& o) noexcept : data_(o.data_), size_(o.size_), capacity_(o.capacity_)
    {
        o.data_ = nullptr;
        o.size_ = o.capacity_ = 0;
    }
    ~PodList() { std::free(data_); }

    T* data() { return data_; }
    const T* data() const { return data_; }
    size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    T& operator[](size_t i) { return data_[i]; }
    const T& operator[](size_t i) const { return data_[i]; }
    T* begin() { return data_; }
    T* end() { return data_ + size_; }
    const T* begin() const { return data_; }
    const T* end() const { return data_ + size_; }

    void clear() { size_ = 0; }
    void swap(PodList& o) noexcept
    {
        std::swap(data_, o.data_);
        std::swap(size_, o.size_);
        std::swap(capacity_, o.capacity_);
    }
    // n elements; those past the old size hold whatever was there.
    void resize(size_t n)
    {
        if (n > capacity_) grow(n);
        size_ = n;
    }
    void push_back(const T& v)
    {
        if (size_ == capacity_) grow(size_ + 1);
        data_[size_++] = v;
    }

private:
    void grow(size_t n)
    {
        size_t c = capacity_ ? capacity_ : 64;
        while (c < n) c *= 2;
        T* d = static_cast<T*>(std::realloc(static_cast<void*>(data_), c * sizeof(T)));
        if (!d) throw std::bad_alloc();
        data_ = d;
        capacity_ = c;
    }

    T* data_ = nullptr;
    size_t size_ = 0, capacity_ = 0;
};

}   // namespace gl
