#pragma once
// A logger that keeps what it is given, from any thread, installed as the logger in force for
// its lifetime. Install it while no other thread logs; threads may log while it is installed.

#include "common/QvLog.h"

#include <algorithm>
#include <mutex>
#include <string>
#include <vector>

namespace qv::test {

class ThreadSafeRecordingLog final : public QvLog {
  public:
    struct Record {
        unsigned long number;
        std::vector<std::string> inserts;
        log_sev_type_t severity;
    };

    ThreadSafeRecordingLog() : previous_(qvlog) { qvlog = this; }
    ~ThreadSafeRecordingLog() { qvlog = previous_; }

    StatusCode log(const Message &message, StatusCode &code, log_sev_type_t severity) override {
        {
            std::lock_guard<std::mutex> hold(mutex_);
            records_.push_back({message.getNumber(), message.getInserts(), severity});
        }
        code.setIsLogged(1);
        return SC_SUCCESS;
    }

    std::vector<Record> records() const {
        std::lock_guard<std::mutex> hold(mutex_);
        return records_;
    }
    // The records of message NUMBER.
    std::vector<Record> withNumber(unsigned long number) const {
        std::vector<Record> found;
        for (const Record &record : records())
            if (record.number == number)
                found.push_back(record);
        return found;
    }

  private:
    QvLog *previous_;
    mutable std::mutex mutex_;
    std::vector<Record> records_;
};

} // namespace qv::test
