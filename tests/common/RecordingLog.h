#pragma once
// A logger that keeps what it is given, installed as the logger in force for its lifetime.
// Not thread-safe: install it only while no other thread logs.

#include "common/QvLog.h"

#include <string>
#include <vector>

namespace qv::test {

class RecordingLog final : public QvLog {
  public:
    struct Record {
        unsigned long number;
        std::vector<std::string> inserts;
        log_sev_type_t severity;
    };

    RecordingLog() : previous_(qvlog) { qvlog = this; }
    ~RecordingLog() { qvlog = previous_; }

    StatusCode log(const Message &message, StatusCode &code, log_sev_type_t severity) override {
        records.push_back({message.getNumber(), message.getInserts(), severity});
        code.setIsLogged(1);
        return SC_SUCCESS;
    }

    std::vector<Record> records;

  private:
    QvLog *previous_;
};

} // namespace qv::test
