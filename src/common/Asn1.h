#pragma once
// Asn1: the one way in which the system's code reaches the BER encoder, decoder and memory
// release of its ASN.1 runtime (src/platform/asn1), for the types of the DPA module.
//
// An Asn1 is a short-lived object: a caller makes one on its stack for one PDU number,
// encodes, decodes or frees, and destroys it. Every runtime failure is logged here (message 631
// naming the runtime function and its result, then the runtime's own error text for encode and
// decode) and returned as the runtime's result code (0 is success); callers turn a non-zero
// result into their own status code.
//
// The wrapper lives in the foundation, not in the attribute model where it belongs by
// function, because the OID dictionary below the attribute model encodes through it.
//
// Ownership: `encode` hands out a buffer that the caller releases with `free` (through any
// wrapper); `decode` hands out a value tree that the caller releases with `freePDU`.
// Thread-safety: a wrapper belongs to the thread that made it; any number of wrappers may work
// at once.

#include "platform/asn1/Value.h"

namespace qv {

class Asn1 {
  public:
    Asn1();
    explicit Asn1(int pduNumber);
    ~Asn1();
    Asn1(const Asn1 &) = delete;
    Asn1 &operator=(const Asn1 &) = delete;

    // The PDU number that the following encode and freePDU work on.
    void setPDU(int pduNumber) { pdu_ = pduNumber; }
    int getPDU() const { return pdu_; }

    // Encodes INPUT, a value of the current PDU's type, into a new buffer: *OUTPUT points at
    // the encoding and *LENGTH holds its byte count. ERROR_TEXT is the caller's buffer of 512
    // characters that receives the runtime's error text. Returns the runtime's result code.
    int encode(const asn1::Value *input, char **output, long *length, char *errorText);

    // Decodes the *INPUT_LENGTH bytes at *INPUT into a new value tree stored in *OUTPUT
    // (*OUTPUT_LENGTH receives the number of bytes decoded). *NUMBER passes the expected PDU
    // number in and receives the number of the PDU decoded; the wrapper's own PDU number is
    // not used. Returns the runtime's result code.
    int decode(int *number, char **input, long *inputLength, asn1::Value **output,
               long *outputLength, char *errorText);

    // Releases a value tree that decode produced. Returns 0.
    int freePDU(asn1::Value *data);

    // Releases a buffer that encode produced. Nothing when BLOCK is null.
    void free(void *block);

  protected:
    int init();
    void cleanup();

  private:
    // Logs message 631 about the runtime function FUNCTION and its result, then the runtime's
    // error text when there is one.
    static void logFailure(const char *function, int result, const char *errorText);

    int pdu_ = 0;
    bool ready_ = false;
};

} // namespace qv
