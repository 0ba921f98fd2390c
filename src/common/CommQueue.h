#pragma once
// Message queues through which threads receive their work.
//
// A `CommMsg` is one queued message: a type that says what it asks for (each user numbers its
// own) and one data word; classes derived from it carry more. A `CommQueue` is a list of
// message pointers with a lock and a condition: any number of threads put messages, and the
// owning thread (or several takers: each message goes to exactly one) takes them, waiting
// while the queue is empty. A put wakes one waiting taker; no wake-up is lost between a
// taker's finding the queue empty and its wait.
//
// Ownership: a message put into a queue belongs to the queue until a thread takes it out; the
// taker owns it from then on and deletes it. The queue deletes the messages still in it when it
// is destroyed, and the one removed with remove or removeMessage.
//
// Thread-safety: every operation may be called from any thread. A thread may hold the queue for
// a series of operations with lock() and unlock(); getList, operator[] and removeMessage serve
// only the holder. A holder must not call getMsg or getMsgTimed on an empty queue: producers
// could not put while it holds the lock.

#include "common/ConditionalVariable.h"
#include "common/MutualExclusion.h"
#include "common/SimpleList.h"
#include "common/StatusCode.h"
#include "common/Thread.h"

#include <atomic>

namespace qv {

class CommMsg {
  public:
    CommMsg() = default;
    CommMsg(int messageType, unsigned int dataWord) : message_type(messageType), data(dataWord) {}
    CommMsg(const CommMsg &) = default;
    CommMsg &operator=(const CommMsg &) = default;
    virtual ~CommMsg() = default;

    int message_type = 0;
    unsigned int data = 0;
};

class CommQueue : private SimpleList<CommMsg *> {
  public:
    CommQueue();
    ~CommQueue() override;
    CommQueue(const CommQueue &) = delete;
    CommQueue &operator=(const CommQueue &) = delete;

    // Queues MESSAGE at the tail (ATTAIL non-zero) or at the head (0, for a message that must
    // overtake the others) and wakes one waiting taker.
    void putMsg(CommMsg *message, int atTail);
    // Takes the head message, waiting as long as the queue is empty.
    CommMsg *getMsg();
    // Takes the head message; when the queue is empty, waits once for up to SECONDS. Null when
    // no message could be taken (the time ran out, or another taker was quicker).
    CommMsg *getMsgTimed(unsigned int seconds);
    // The message type of the head message, 0 when the queue is empty; the message stays.
    unsigned long checkMsg();
    // The number of queued messages.
    int count();
    // Takes MESSAGE out of the queue and deletes it: 0. When the queue does not hold it (never
    // put, or already taken by a taker who now owns it), nothing is deleted: 1.
    int remove(CommMsg *message);

    // Holds the queue for the calling thread; re-entrant (each lock needs its unlock). Both
    // always succeed.
    StatusCode lock();
    StatusCode unlock();
    // For the holder: the list of message pointers (each item is a CommMsg**); null for any
    // other thread.
    const SimpleListBase *getList();
    // For the holder: the message at INDEX counted from the head (0 is the head); null when
    // INDEX is outside the queue, and for any other thread.
    CommMsg *operator[](int index);
    // For the holder: removes and deletes the message at INDEX, then moves INDEX one step, up
    // when DIRECTION is 0 and down otherwise. DPA_E_QVE_INTERNAL_ERROR, with nothing changed,
    // when INDEX gives no message or the caller is not the holder.
    StatusCode removeMessage(int &index, int direction);

  private:
    bool heldByCaller() const;
    // Unlinks and returns the head message; the queue lock is held.
    CommMsg *takeHead();

    ConditionalVariable condition_;
    MutualExclusion queueLock_;
    std::atomic<qv_thread_id_t> lockOwner_{0};
    int lockDepth_ = 0; // lock() calls of the holder not yet undone; guarded by queueLock_
};

} // namespace qv
