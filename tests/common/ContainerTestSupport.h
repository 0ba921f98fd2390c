#pragma once
// An element type for container tests that counts its live instances, so that a test can tell
// which copies a container made and freed.

namespace qv::test {

struct Tracked {
    static inline int live = 0;

    explicit Tracked(int k = 0, char t = ' ') : key(k), tag(t) { ++live; }
    Tracked(const Tracked &o) : key(o.key), tag(o.tag) { ++live; }
    Tracked &operator=(const Tracked &) = default;
    ~Tracked() { --live; }
    bool operator==(const Tracked &o) const { return key == o.key; }

    int key;
    char tag;
};

} // namespace qv::test
