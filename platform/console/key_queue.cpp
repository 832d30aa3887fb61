// The keyboard buffer as a ring of fixed slots: no allocation per key, no moving of the rest.
#include "platform/console/key_queue.h"

namespace platform {

bool KeyQueue::push(std::string_view value) {
    if (size_ == capacity || value.empty() || value.size() > 2) return false;
    Slot& slot = slots_[(head_ + size_) % capacity];
    slot.length = static_cast<std::uint8_t>(value.size());
    for (std::size_t i = 0; i < value.size(); ++i) slot.bytes[i] = value[i];
    ++size_;
    return true;
}

std::string KeyQueue::take() {
    const Slot& slot = slots_[head_];
    head_ = (head_ + 1) % capacity;
    --size_;
    return std::string(slot.bytes, slot.length);
}

} // namespace platform
