// Arrays of the model state: 1-based, first subscript fastest, extents fixed at allocation,
// zero-filled. Views name a plane or a run of planes of a larger array and share its storage.
// Every index is checked when TAVRIN_BOUNDS_CHECK is defined (debug and test builds).
#pragma once

#include <algorithm>
#include <cstddef>
#include <memory>
#include <type_traits>

namespace rt {

// Reports an index outside an array's extents and aborts: reached only in checked builds.
[[noreturn]] void bounds_failure(int dim, long index, long extent);

namespace detail {
// A negative extent becomes 0, so -3 gives an empty array instead of a huge unsigned size later; n
// itself must fit in an int.
inline int clamp_extent(long n) { return n < 0 ? 0 : static_cast<int>(n); }
#ifdef TAVRIN_BOUNDS_CHECK
// Both ends are inclusive, and with n = 0 every index fails. The dimension number serves only the
// message.
inline void check(int dim, long i, long n) {
    if (i < 1 || i > n) bounds_failure(dim, i, n);
}
#else
// The unchecked form does nothing, so keeping each subscript within 1..n is then wholly the
// caller's duty.
inline void check(int, long, long) {}
#endif

// Owning storage: value-initialised elements (zero, false, blank text).
template <class T>
class Storage {
public:
    // Drops the old elements, even when n is unchanged, so pointers and views taken before the
    // call no longer refer to live storage.
    void reset(std::size_t n) {
        // For n = 0 no block is allocated and get() returns null; the arrays then hand out null
        // data with a zero size.
        data_ = n ? std::make_unique<T[]>(n) : nullptr;
        size_ = n;
        for (std::size_t k = 0; k < n; ++k) data_[k] = T{};
    }
    // Returns a mutable pointer even from a const Storage; the owning arrays add const again in
    // their own const accessors.
    T* get() const { return data_.get(); }
    std::size_t size() const { return size_; }

private:
    // Sole ownership makes the storage, and with it the arrays built on it, movable but not
    // copyable; copy_values duplicates the elements instead.
    std::unique_ptr<T[]> data_;
    std::size_t size_ = 0;
};
}  // namespace detail

// ---- non-owning views; re-pointed by assignment ---------------------------------------------

template <class T>
class View1 {
public:
    View1() = default;
    View1(T* p, int n1) : p_(p), n1_(n1) {}
    // Like a pointer, a const view still gives write access to its elements; only a View1<const T>
    // is read-only.
    T& operator()(int i) const { detail::check(1, i, n1_); return p_[i - 1]; }
    // The same element as (i), and a pointer to it, for the column kernels that load vectors of
    // consecutive elements.
    T& operator[](int i) const { detail::check(1, i, n1_); return p_[i - 1]; }
    // Takes the 1-based index too: v + 1 is data() and v + 3 is data() + 2. The index is not
    // checked, even in checked builds.
    T* operator+(int i) const { return p_ + (i - 1); }
    // Lets a writable view be passed where a read-only one is expected. The constraint leaves the
    // conversion out when T is already const, where it would convert the type to itself.
    operator View1<const T>() const requires(!std::is_const_v<T>) { return View1<const T>(p_, n1_); }
    int extent1() const { return n1_; }
    int size() const { return n1_; }
    T* data() const { return p_; }
    // A null pointer counts as valid only with extent 0, which is how both a default view and the
    // view of an empty array look.
    bool valid() const { return p_ != nullptr || n1_ == 0; }

private:
    T* p_ = nullptr;
    int n1_ = 0;
};

// Holds a pointer and two extents but no stride, so it can describe only contiguous columns, not a
// row or a block cut from taller columns.
template <class T>
class View2 {
public:
    View2() = default;
    View2(T* p, int n1, int n2) : p_(p), n1_(n1), n2_(n2) {}
    T& operator()(int i, int j) const {
        detail::check(1, i, n1_);
        detail::check(2, j, n2_);
        // With n1 = 10, element (3, 2) lies at offset 2 + 1 * 10 = 12. The cast widens the product
        // before it can overflow an int.
        return p_[(i - 1) + static_cast<std::ptrdiff_t>(j - 1) * n1_];
    }
    // Columns are contiguous because the first subscript runs fastest, so column j is simply n1
    // elements starting at (j - 1) * n1.
    View1<T> column(int j) const { detail::check(2, j, n2_); return View1<T>(p_ + static_cast<std::ptrdiff_t>(j - 1) * n1_, n1_); }
    int extent1() const { return n1_; }
    int extent2() const { return n2_; }
    std::size_t size() const { return static_cast<std::size_t>(n1_) * n2_; }
    T* data() const { return p_; }

private:
    T* p_ = nullptr;
    int n1_ = 0, n2_ = 0;
};

template <class T>
class View3 {
public:
    View3() = default;
    View3(T* p, int n1, int n2, int n3) : p_(p), n1_(n1), n2_(n2), n3_(n3) {}
    T& operator()(int i, int j, int k) const {
        detail::check(1, i, n1_);
        detail::check(2, j, n2_);
        detail::check(3, k, n3_);
        // With extents 4 x 3 x 2, element (2, 3, 2) lies at 1 + 4 * (2 + 1 * 3) = 21.
        return p_[(i - 1) + static_cast<std::ptrdiff_t>(n1_) * ((j - 1) + static_cast<std::ptrdiff_t>(k - 1) * n2_)];
    }
    View2<T> plane(int k) const {
        detail::check(3, k, n3_);
        // Each plane takes n1 * n2 elements, so in a 4 x 3 x n3 view plane 3 starts at offset 24.
        // The result shares the elements, and writes through it reach the parent.
        return View2<T>(p_ + static_cast<std::ptrdiff_t>(k - 1) * n1_ * n2_, n1_, n2_);
    }
    int extent1() const { return n1_; }
    int extent2() const { return n2_; }
    int extent3() const { return n3_; }
    std::size_t size() const { return static_cast<std::size_t>(n1_) * n2_ * n3_; }
    T* data() const { return p_; }

private:
    T* p_ = nullptr;
    int n1_ = 0, n2_ = 0, n3_ = 0;
};

// ---- owning arrays ---------------------------------------------------------------------------

template <class T>
class Array1 {
public:
    Array1() = default;
    explicit Array1(long n1) { allocate(n1); }
    // The extent is set from the clamped value and the storage sized from it, so the two agree.
    // Calling it again discards the contents.
    void allocate(long n1) { n1_ = detail::clamp_extent(n1); s_.reset(n1_); }
    T& operator()(int i) { detail::check(1, i, n1_); return s_.get()[i - 1]; }
    const T& operator()(int i) const { detail::check(1, i, n1_); return s_.get()[i - 1]; }
    int extent1() const { return n1_; }
    int size() const { return n1_; }
    T* data() { return s_.get(); }
    const T* data() const { return s_.get(); }
    T* begin() { return s_.get(); }
    // begin and end are plain 0-based pointers, unlike the subscripts; for an empty array both are
    // null and a loop over them does nothing.
    T* end() { return s_.get() + n1_; }
    const T* begin() const { return s_.get(); }
    const T* end() const { return s_.get() + n1_; }
    void fill(const T& v) { std::fill(begin(), end(), v); }
    // Available only on a non-const array, since the view can write. It must not outlive the array
    // or its next allocate.
    View1<T> view() { return View1<T>(data(), n1_); }

private:
    detail::Storage<T> s_;
    int n1_ = 0;
};

template <class T>
class Array2 {
public:
    Array2() = default;
    Array2(long n1, long n2) { allocate(n1, n2); }
    void allocate(long n1, long n2) {
        n1_ = detail::clamp_extent(n1);
        n2_ = detail::clamp_extent(n2);
        // The first factor is widened to size_t so that the element count is not formed in int; if
        // either extent is 0, nothing is allocated.
        s_.reset(static_cast<std::size_t>(n1_) * n2_);
    }
    T& operator()(int i, int j) {
        detail::check(1, i, n1_);
        detail::check(2, j, n2_);
        return s_.get()[(i - 1) + static_cast<std::ptrdiff_t>(j - 1) * n1_];
    }
    // Reuses the index formula of the mutable overload, which only locates the element and changes
    // nothing; the result goes out as const again.
    const T& operator()(int i, int j) const { return const_cast<Array2*>(this)->operator()(i, j); }
    // Column j: the contiguous run (:, j).
    View1<T> column(int j) { detail::check(2, j, n2_); return View1<T>(data() + static_cast<std::ptrdiff_t>(j - 1) * n1_, n1_); }
    View2<T> view() { return View2<T>(data(), n1_, n2_); }
    int extent1() const { return n1_; }
    int extent2() const { return n2_; }
    std::size_t size() const { return static_cast<std::size_t>(n1_) * n2_; }
    T* data() { return s_.get(); }
    const T* data() const { return s_.get(); }
    T* begin() { return s_.get(); }
    T* end() { return s_.get() + size(); }
    const T* begin() const { return s_.get(); }
    const T* end() const { return s_.get() + size(); }
    void fill(const T& v) { std::fill(begin(), end(), v); }

private:
    detail::Storage<T> s_;
    int n1_ = 0, n2_ = 0;
};

template <class T>
class Array3 {
public:
    Array3() = default;
    Array3(long n1, long n2, long n3) { allocate(n1, n2, n3); }
    void allocate(long n1, long n2, long n3) {
        n1_ = detail::clamp_extent(n1);
        n2_ = detail::clamp_extent(n2);
        n3_ = detail::clamp_extent(n3);
        s_.reset(static_cast<std::size_t>(n1_) * n2_ * n3_);
    }
    T& operator()(int i, int j, int k) {
        detail::check(1, i, n1_);
        detail::check(2, j, n2_);
        detail::check(3, k, n3_);
        // The same layout as View3, so an index triple means the same element through the array
        // and through view().
        return s_.get()[(i - 1) + static_cast<std::ptrdiff_t>(n1_) * ((j - 1) + static_cast<std::ptrdiff_t>(k - 1) * n2_)];
    }
    const T& operator()(int i, int j, int k) const { return const_cast<Array3*>(this)->operator()(i, j, k); }
    // Plane (:, :, k).
    View2<T> plane(int k) {
        detail::check(3, k, n3_);
        return View2<T>(data() + static_cast<std::ptrdiff_t>(k - 1) * n1_ * n2_, n1_, n2_);
    }
    // Planes first .. first+count-1, renumbered 1 .. count.
    View3<T> planes(int first, int count) {
        // An empty group may carry a first plane beyond the array, so the checks apply only when
        // at least one plane is asked for.
        if (count > 0) {
            detail::check(3, first, n3_);
            // The last plane is inclusive: first = 5 and count = 3 need planes 5, 6 and 7 to
            // exist.
            detail::check(3, first + count - 1, n3_);
        }
        count = count < 0 ? 0 : count;
        // In a 4 x 3 x 6 array, planes(3, 2) starts at offset 24, so its element (1, 1, 1) is the
        // array's (1, 1, 3).
        return View3<T>(data() + static_cast<std::ptrdiff_t>(first - 1) * n1_ * n2_, n1_, n2_, count);
    }
    View3<T> view() { return View3<T>(data(), n1_, n2_, n3_); }
    int extent1() const { return n1_; }
    int extent2() const { return n2_; }
    int extent3() const { return n3_; }
    std::size_t size() const { return static_cast<std::size_t>(n1_) * n2_ * n3_; }
    T* data() { return s_.get(); }
    const T* data() const { return s_.get(); }
    T* begin() { return s_.get(); }
    T* end() { return s_.get() + size(); }
    const T* begin() const { return s_.get(); }
    const T* end() const { return s_.get() + size(); }
    void fill(const T& v) { std::fill(begin(), end(), v); }

private:
    detail::Storage<T> s_;
    int n1_ = 0, n2_ = 0, n3_ = 0;
};

template <class T>
class Array4 {
public:
    Array4() = default;
    Array4(long n1, long n2, long n3, long n4) { allocate(n1, n2, n3, n4); }
    void allocate(long n1, long n2, long n3, long n4) {
        n1_ = detail::clamp_extent(n1);
        n2_ = detail::clamp_extent(n2);
        n3_ = detail::clamp_extent(n3);
        n4_ = detail::clamp_extent(n4);
        s_.reset(static_cast<std::size_t>(n1_) * n2_ * n3_ * n4_);
    }
    T& operator()(int i, int j, int k, int l) {
        detail::check(1, i, n1_);
        detail::check(2, j, n2_);
        detail::check(3, k, n3_);
        detail::check(4, l, n4_);
        // The nesting works from the last subscript inward: with extents 2, 3, 4, 5, element (2,
        // 3, 4, 2) lies at 1 + 2 * (2 + 3 * (3 + 4 * 1)) = 47, the last element of block 2.
        return s_.get()[(i - 1) + static_cast<std::ptrdiff_t>(n1_) *
                                      ((j - 1) + static_cast<std::ptrdiff_t>(n2_) * ((k - 1) + static_cast<std::ptrdiff_t>(n3_) * (l - 1)))];
    }
    const T& operator()(int i, int j, int k, int l) const { return const_cast<Array4*>(this)->operator()(i, j, k, l); }
    // The block (:, :, :, l).
    View3<T> block(int l) {
        detail::check(4, l, n4_);
        // A block spans n1 * n2 * n3 elements, so fixing the last subscript leaves one contiguous
        // run that a View3 can describe.
        return View3<T>(data() + static_cast<std::ptrdiff_t>(l - 1) * n1_ * n2_ * n3_, n1_, n2_, n3_);
    }
    // The plane (:, :, k, l).
    View2<T> plane(int k, int l) {
        detail::check(3, k, n3_);
        detail::check(4, l, n4_);
        // Counts the whole planes that come before: with extents 2, 3, 4, 5, plane (3, 2) follows
        // 2 + 4 * 1 = 6 planes of 6 elements and starts at offset 36.
        return View2<T>(data() + static_cast<std::ptrdiff_t>(n1_) * n2_ * ((k - 1) + static_cast<std::ptrdiff_t>(n3_) * (l - 1)), n1_, n2_);
    }
    int extent1() const { return n1_; }
    int extent2() const { return n2_; }
    int extent3() const { return n3_; }
    int extent4() const { return n4_; }
    std::size_t size() const { return static_cast<std::size_t>(n1_) * n2_ * n3_ * n4_; }
    T* data() { return s_.get(); }
    const T* data() const { return s_.get(); }
    T* begin() { return s_.get(); }
    T* end() { return s_.get() + size(); }
    const T* begin() const { return s_.get(); }
    const T* end() const { return s_.get() + size(); }
    void fill(const T& v) { std::fill(begin(), end(), v); }

private:
    detail::Storage<T> s_;
    int n1_ = 0, n2_ = 0, n3_ = 0, n4_ = 0;
};

// ---- whole-array operations, in storage order, for arrays and views alike ----------------------

// Sets every element to its zero value.
template <class A>
void fill_zero(A& a) {
    using T = std::remove_reference_t<decltype(*a.data())>;
    // Relies on the elements being contiguous from data(). Given a view, it clears only the part
    // the view covers, not the rest of the parent array.
    std::fill_n(a.data(), a.size(), T{});
}

// Copies every element of from into to; the two have the same number of elements.
template <class D, class S>
void copy_values(D& to, const S& from) {
#ifdef TAVRIN_BOUNDS_CHECK
    // Compares element counts, not shapes: a 4 x 3 source fits a 2 x 6 target, filled in storage
    // order. Dimension 0 in the report marks a whole-array mismatch.
    if (static_cast<long>(to.size()) != static_cast<long>(from.size()))
        bounds_failure(0, static_cast<long>(from.size()), static_cast<long>(to.size()));
#endif
    // The length comes from the source, so the target must hold at least that many elements. The
    // target must not begin inside the source's range, as std::copy_n does not allow that overlap.
    std::copy_n(from.data(), from.size(), to.data());
}

}  // namespace rt
