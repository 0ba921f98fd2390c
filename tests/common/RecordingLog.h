#pragma once
// Loggers that keep what they are given, each installed as the logger in force for its
// lifetime, and the installing itself for other test loggers. Make and end each while no other
// thread logs.

#include "common/QvLog.h"

#include <mutex>
#include <string>
#include <vector>

namespace qv::test {

// Makes LOGGER the logger in force for the life of the object and then puts back the one that
// was in force before. A logger that holds one as its last member is installed once the rest
// of it exists and taken out again before the rest of it goes.
class InstalledLogger {
  public:
    explicit InstalledLogger(QvLog *logger) : previous_(qvlog) { qvlog = logger; }
    ~InstalledLogger() { qvlog = previous_; }
    InstalledLogger(const InstalledLogger &) = delete;
    InstalledLogger &operator=(const InstalledLogger &) = delete;

  private:
    QvLog *previous_;
};

// A message that a recording logger was given.
struct LoggedMessage {
    unsigned long number;
    std::vector<std::string> inserts;
    log_sev_type_t severity;
};

// Not thread-safe: no other thread may log while it is installed.
class RecordingLog final : public QvLog {
  public:
    using Record = LoggedMessage;

    StatusCode log(const Message &message, StatusCode &code, log_sev_type_t severity) override {
        records.push_back({message.getNumber(), message.getInserts(), severity});
        code.setIsLogged(1);
        return SC_SUCCESS;
    }

    std::vector<Record> records;

  private:
    InstalledLogger installed_{this};
};

// Threads may log while it is installed.
class ThreadSafeRecordingLog final : public QvLog {
  public:
    using Record = LoggedMessage;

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
    mutable std::mutex mutex_;
    std::vector<Record> records_;
    InstalledLogger installed_{this};
};

} // namespace qv::test
