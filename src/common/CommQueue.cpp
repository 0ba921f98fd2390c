/*
 * Implements the message queue on a privately inherited list of message-pointer cells, one mutex
 * and a signal-kind counted condition. Putters insert under the lock and then signal. Takers read
 * the condition's signal count under the lock before releasing it to wait, so a put in between
 * changes the count and ends the wait. lock() and unlock() track the holding thread and depth, so
 * the holder-only operations can refuse other threads.
 */
#include "common/CommQueue.h"

#include "common/Trace.h"

namespace qv {

namespace {

constexpr const char *TAG = "XTHC";

} // namespace

CommQueue::CommQueue() : condition_(ConditionalVariableBase::SIGNAL, 1) {}

CommQueue::~CommQueue() {
    ScopedMutex hold(queueLock_);
    // Each takeHead frees one cell and hands back its message, which the queue still owns here and
    // deletes.
    while (CommMsg *message = takeHead())
        delete message;
}

CommMsg *CommQueue::takeHead() {
    void *cell = removeHead();
    if (cell == nullptr)
        return nullptr;
    CommMsg *message = *static_cast<CommMsg **>(cell);
    // Frees only the list cell; the message pointer it held goes to the caller.
    free_item(cell);
    return message;
}

void CommQueue::putMsg(CommMsg *message, int atTail) {
    Trace trc(TAG, "CommQueue::putMsg(CommMsg*,int)", 4);
    ScopedMutex hold(queueLock_);
    CommMsg *stored = message;
    if (atTail)
        insertz(&stored, item_duplicated_func);
    else
        inserta(&stored, item_duplicated_func);
    // Signalled under the queue lock and after the insert, so a taker that saw the queue empty
    // holds an older count and wakes.
    condition_.signalCondition();
}

CommMsg *CommQueue::getMsg() {
    Trace trc(TAG, "CommQueue::getMsg()", 4);
    queueLock_.lock();
    // A loop, because another taker may take the message between this thread's wake-up and its
    // relock.
    while (getNumElems() == 0) {
        // Every put raises the count under the queue lock, so a put after this reading ends
        // the wait.
        const int count = condition_.signalCount.load();
        queueLock_.unlock();
        condition_.wait(count);
        queueLock_.lock();
    }
    CommMsg *message = takeHead();
    trc.writeRecord("Returning message with message_type=%d", message->message_type);
    queueLock_.unlock();
    return message;
}

CommMsg *CommQueue::getMsgTimed(unsigned int seconds) {
    Trace trc(TAG, "CommQueue::getMsgTimed(unsigned int)", 4);
    queueLock_.lock();
    // Waits at most once; if another taker empties the queue first, takeHead returns null.
    if (getNumElems() == 0) {
        const int count = condition_.signalCount.load();
        queueLock_.unlock();
        condition_.timed_wait(count, seconds);
        queueLock_.lock();
    }
    CommMsg *message = takeHead();
    if (message != nullptr)
        trc.writeRecord("Returning message with message_type=%d", message->message_type);
    queueLock_.unlock();
    return message;
}

unsigned long CommQueue::checkMsg() {
    ScopedMutex hold(queueLock_);
    CommMsg **head = SimpleList<CommMsg *>::head();
    // Reads the head message in place without removing it.
    return head == nullptr ? 0 : static_cast<unsigned long>((*head)->message_type);
}

int CommQueue::count() {
    ScopedMutex hold(queueLock_);
    return getNumElems();
}

int CommQueue::remove(CommMsg *message) {
    Trace trc(TAG, "CommQueue::remove(CommMsg*)", 4);
    ScopedMutex hold(queueLock_);
    // A message the queue does not hold belongs to whoever took it: it is not ours to delete.
    if (SimpleList<CommMsg *>::remove(message) != 0)
        return 1;
    delete message;
    return 0;
}

StatusCode CommQueue::lock() {
    queueLock_.lock();
    // Only the outermost lock records the owner. Nested locks only deepen the count, and the
    // matching unlock at depth 0 clears the owner.
    if (lockDepth_++ == 0)
        lockOwner_ = Thread::getCurrentThreadID();
    return SC_SUCCESS;
}

StatusCode CommQueue::unlock() {
    if (--lockDepth_ == 0)
        lockOwner_ = 0;
    queueLock_.unlock();
    return SC_SUCCESS;
}

// Read without the lock: only the holder stores its own id, so a thread finds its own id there
// only while it holds the queue.
bool CommQueue::heldByCaller() const { return lockOwner_.load() == Thread::getCurrentThreadID(); }

const SimpleListBase *CommQueue::getList() {
    if (!heldByCaller())
        return nullptr;
    return this;
}

CommMsg *CommQueue::operator[](int index) {
    if (!heldByCaller() || index < 0 || index >= getNumElems())
        return nullptr;
    SimpleListIterator walk(*this);
    void *cell = walk.next();
    // Walks from the head: index 0 takes one next(), index 2 takes three.
    for (int i = 0; i < index; ++i)
        cell = walk.next();
    return *static_cast<CommMsg **>(cell);
}

StatusCode CommQueue::removeMessage(int &index, int direction) {
    Trace trc(TAG, "CommQueue::removeMessage(int&,int)", 4);
    CommMsg *message = (*this)[index];
    if (message == nullptr)
        return DPA_E_QVE_INTERNAL_ERROR;
    if (SimpleList<CommMsg *>::remove(message) != 0)
        return DPA_E_QVE_INTERNAL_ERROR;
    delete message;
    // Index 3 becomes 4 with direction 0, and 2 with direction 1.
    index += direction == 0 ? 1 : -1;
    return SC_SUCCESS;
}

} // namespace qv
