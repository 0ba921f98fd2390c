#pragma once
// A numbered catalogue message and the texts of its inserts.
//
// A `Message` names one text of the message catalogue by its number (0: no message) and carries
// the inserts that the text's insert formats take, already rendered as text, in insert-position
// order. Status codes keep messages as their alternate messages and the logger writes them.
//
// Ownership: a message owns copies of its inserts; copying a message copies them.
// Thread-safety: none of its own; a message belongs to one thread at a time.

#include <string>
#include <utility>
#include <vector>

namespace qv {

class Message {
  public:
    Message() = default;
    explicit Message(unsigned long number) : number_(number) {}
    Message(unsigned long number, std::vector<std::string> inserts)
        : number_(number), inserts_(std::move(inserts)) {}

    // The catalogue number of the message; 0 for an empty message.
    unsigned long getNumber() const { return number_; }
    int getNumInserts() const { return static_cast<int>(inserts_.size()); }
    // The inserts' texts, position 1 first.
    const std::vector<std::string> &getInserts() const { return inserts_; }

  private:
    unsigned long number_ = 0;
    std::vector<std::string> inserts_;
};

} // namespace qv
