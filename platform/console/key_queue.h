// The keyboard buffer: the key values waiting for the flow, at most `capacity` of them. A key
// that finds it full is dropped, as a PC's keyboard drops keys when its buffer is full; the
// room is fixed, so whatever arrives, the memory it takes stays the same.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

class KeyQueue {
public:
    // More than any prompt takes: a path pasted at the path prompt arrives whole.
    static constexpr std::size_t capacity = 4096;

    // Adds a key value (one character, or character 0 and a scan code) behind the others; false
    // when the queue is full and the key is dropped.
    bool push(std::string_view value);
    // Takes the oldest key value; the queue must not be empty.
    std::string take();
    void clear() { size_ = 0; }

    bool empty() const { return size_ == 0; }
    std::size_t size() const { return size_; }
    std::size_t room() const { return capacity - size_; }

private:
    struct Slot {
        char bytes[2];
        std::uint8_t length;
    };
    std::array<Slot, capacity> slots_{};
    std::size_t head_ = 0;
    std::size_t size_ = 0;
};

} // namespace platform
