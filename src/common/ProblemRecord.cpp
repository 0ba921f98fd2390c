/*
 * Holds a problem record: a numeric problem or a problem OID kept as dotted text, optionally with
 * an object identification, an attribute and a related OID. Each optional part is owned by a Part,
 * which copies and destroys its object with the operations it was made with. The OID,
 * identification, attribute and info operations are registered process-wide through atomics and
 * looked up whenever a part is set, read or converted. outstd writes the kind, the number or OID,
 * then each optional part behind a 999 or -999 marker, and instd reads the same sequence back in
 * the same order.
 */
#include "common/ProblemRecord.h"

#include "common/QvLog.h"
#include "common/StatusCode.h"
#include "common/StatusStreamItems.h"
#include "common/Trace.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <istream>
#include <ostream>
#include <utility>

// The server error of the record reader, naming this module and the line that found it.
#define QV_RECORD_STREAM_ERROR() QvLog::set_server_error(__FILE__, __LINE__)

namespace qv {

namespace {

constexpr const char *TAG = "XSCO";

// The markers of the stream form: a part (or a record) follows, or it does not.
constexpr long long PRESENT = 999;
// readMarker treats any negative marker as absent and any marker of 0 or more as present, so only
// the sign of the marker matters when reading.
constexpr long long ABSENT = -999;

// Each pointer stays null until registered. With null identification or attribute operations the
// setters fail, as does reading a stream in which that part is present. Without OID operations
// makeOid gives an empty pointer and dottedOf an empty text.
std::atomic<const ProblemOidOps *> registeredOidOps{nullptr};
std::atomic<const ObjectIdentificationOps *> registeredIdOps{nullptr};
std::atomic<const AttributeOps *> registeredAttributeOps{nullptr};
std::atomic<const ProblemInfoOps *> registeredInfoOps{nullptr};

// Writes -999 for a missing part, else 999, the part's own form and a line end.
template <typename T>
StatusCode writePart(std::ostream &os, const T *object, const ProblemPartOps<T> *ops) {
    // A missing part is written as the marker alone; a present one is written as 999, the part's
    // own form and a line end.
    if (object == nullptr)
        return StatusStreamItems::writeNumber(os, ABSENT) ? SC_SUCCESS : QV_RECORD_STREAM_ERROR();
    if (!StatusStreamItems::writeNumber(os, PRESENT))
        return QV_RECORD_STREAM_ERROR();
    StatusCode status = ops->outstd(os, *object);
    if (status.isNotSuccess())
        return status;
    return StatusStreamItems::writeLineEnd(os) ? SC_SUCCESS : QV_RECORD_STREAM_ERROR();
}

// Reads the marker of a part; PRESENT tells whether the part follows.
bool readMarker(std::istream &is, bool &present) {
    long long marker = 0;
    if (!StatusStreamItems::readNumber(is, marker))
        return false;
    present = marker >= 0;
    return true;
}

// Reads a part whose marker said that it follows, with the registered operations.
template <typename T>
StatusCode readPart(std::istream &is, const ProblemPartOps<T> *ops, const ProblemPartOps<T> *&used,
                    T *&object) {
    if (ops == nullptr)
        return QV_RECORD_STREAM_ERROR();
    StatusCode status;
    // instd may return an object together with a failing status; that object is destroyed here so
    // that nothing is kept. A null object with a successful status still counts as a server error.
    T *read = ops->instd(is, status);
    if (read == nullptr || status.isNotSuccess()) {
        if (read != nullptr)
            ops->destroy(read);
        return status.isNotSuccess() ? status : QV_RECORD_STREAM_ERROR();
    }
    // used records the operations that made the object, so that its Part destroys it with those
    // same operations even if different ones are registered later.
    used = ops;
    object = read;
    return SC_SUCCESS;
}

} // namespace

// ---- Parts ------------------------------------------------------------------------------------

template <typename T>
ProblemRecord::Part<T>::Part(const Part &other)
    : ops_(other.ops_), object_(other.object_ ? other.ops_->copy(*other.object_) : nullptr) {}

// Moving leaves other without an object, so that only one Part destroys it; other keeps its ops_.
template <typename T>
ProblemRecord::Part<T>::Part(Part &&other) noexcept : ops_(other.ops_), object_(other.object_) {
    other.object_ = nullptr;
}

template <typename T> ProblemRecord::Part<T> &ProblemRecord::Part<T>::operator=(const Part &other) {
    if (this != &other) {
        // The new object is copied before the move assignment destroys the old one, so
        // self-assignment and aliasing never destroy the source first.
        Part copy(other);
        *this = std::move(copy);
    }
    return *this;
}

template <typename T>
ProblemRecord::Part<T> &ProblemRecord::Part<T>::operator=(Part &&other) noexcept {
    if (this != &other) {
        // The old object is destroyed with the operations that made it, before ops_ is replaced.
        if (object_)
            ops_->destroy(object_);
        ops_ = other.ops_;
        object_ = other.object_;
        other.object_ = nullptr;
    }
    return *this;
}

template <typename T> ProblemRecord::Part<T>::~Part() {
    if (object_)
        ops_->destroy(object_);
}

// The member definitions live only in this file, so these two part types are the only ones that
// link.
template class ProblemRecord::Part<ValueObjectIdentification>;
template class ProblemRecord::Part<Attribute>;

// ---- Records ----------------------------------------------------------------------------------

ProblemRecord::ProblemRecord() = default;

ProblemRecord::ProblemRecord(sc_dpa_prob_t number) : problemNumber(number) {}

// When setProblemOid fails (no OID operations or an invalid OID), the record keeps kind
// PROBLEM_OID with an empty OID, and outstd then refuses to write it.
ProblemRecord::ProblemRecord(const Oid &problemOid) : problemKind(PROBLEM_OID) {
    setProblemOid(problemOid);
}

ProblemRecord::ProblemRecord(const ProblemRecord &other) = default;
ProblemRecord::ProblemRecord(ProblemRecord &&other) noexcept = default;
ProblemRecord &ProblemRecord::operator=(const ProblemRecord &other) = default;
ProblemRecord &ProblemRecord::operator=(ProblemRecord &&other) noexcept = default;
ProblemRecord::~ProblemRecord() = default;

// Invalid dotted text is not stored, which leaves the same kind-1 record with an empty OID.
ProblemRecord ProblemRecord::withProblemOid(std::string_view dotted) {
    ProblemRecord record;
    record.problemKind = PROBLEM_OID;
    record.setProblemOidText(dotted);
    return record;
}

// Only the kind and the number or problem OID are compared; the parts and the related OID do not
// affect equality.
bool ProblemRecord::operator==(const ProblemRecord &other) const {
    if (problemKind != other.problemKind)
        return false;
    if (problemKind == PROBLEM_NUMBER)
        return problemNumber == other.problemNumber;
    return problemOid_ == other.problemOid_;
}

OidObject ProblemRecord::makeProblemOid() const { return makeOid(problemOid_); }

OidObject ProblemRecord::makeRelatedOid() const { return makeOid(relatedOid_); }

const ValueObjectIdentification *ProblemRecord::getObjectIdentification() const {
    return objectIdentification_.get();
}

const Attribute *ProblemRecord::getAttribute() const { return attribute_.get(); }

// The OID is converted through the registered operations; without them the text is empty and the
// call returns false.
bool ProblemRecord::setProblemOid(const Oid &oid) { return setProblemOidText(dottedOf(oid)); }

bool ProblemRecord::setRelatedOid(const Oid &oid) { return setRelatedOidText(dottedOf(oid)); }

bool ProblemRecord::setProblemOidText(std::string_view dotted) {
    if (!isDottedOid(dotted))
        return false;
    problemOid_.assign(dotted);
    return true;
}

bool ProblemRecord::setRelatedOidText(std::string_view dotted) {
    if (!isDottedOid(dotted))
        return false;
    relatedOid_.assign(dotted);
    return true;
}

bool ProblemRecord::setObjectIdentification(const ValueObjectIdentification &id) {
    const ObjectIdentificationOps *ops = objectIdentificationOps();
    if (ops == nullptr)
        return false;
    // The Part takes ownership of the copy made by ops, and the assignment destroys any previous
    // identification.
    objectIdentification_ = Part<ValueObjectIdentification>(ops, ops->copy(id));
    return true;
}

bool ProblemRecord::setAttribute(const Attribute &attribute) {
    const AttributeOps *ops = attributeOps();
    if (ops == nullptr)
        return false;
    attribute_ = Part<Attribute>(ops, ops->copy(attribute));
    return true;
}

// Accepts two or more decimal arcs without leading zeros, up to MAX_DOTTED_OID_LENGTH characters.
// For example, "1.3.6" has three arcs and passes, and "0.1" passes, while "1" (one arc), "1..2"
// (empty arc), "01.2" (leading zero) and "1.2." (empty last arc) fail.
bool ProblemRecord::isDottedOid(std::string_view text) {
    if (text.empty() || text.size() > MAX_DOTTED_OID_LENGTH)
        return false;
    int arcs = 0;
    std::size_t start = 0;
    while (true) {
        // find gives npos when no dot is left; min turns that into the text's end, so the last arc
        // is taken.
        const std::size_t end = std::min(text.find('.', start), text.size());
        const std::string_view arc = text.substr(start, end - start);
        if (arc.empty() || (arc.size() > 1 && arc[0] == '0'))
            return false;
        for (char c : arc)
            if (c < '0' || c > '9')
                return false;
        ++arcs;
        if (end == text.size())
            break;
        start = end + 1;
    }
    return arcs >= 2;
}

// ---- Stored form ------------------------------------------------------------------------------

StatusCode ProblemRecord::outstd(std::ostream &os) const {
    Trace trc(TAG, "ProblemRecord::outstd(ostream&)", 4);
    if (!StatusStreamItems::writeNumber(os, problemKind))
        return QV_RECORD_STREAM_ERROR();
    if (problemKind == PROBLEM_NUMBER) {
        if (!StatusStreamItems::writeNumber(os, problemNumber))
            return QV_RECORD_STREAM_ERROR();
    } else if (problemOid_.empty()) {
        // A kind-1 record without its OID has no stored form that could be read back.
        return QV_RECORD_STREAM_ERROR();
    } else if (!StatusStreamItems::writeOid(os, problemOid_)) {
        return QV_RECORD_STREAM_ERROR();
    }
    // The parts follow in a fixed order, identification and then attribute, which instd reads back
    // in the same order.
    StatusCode status = writePart(os, objectIdentification_.get(), objectIdentification_.ops());
    if (status.isNotSuccess())
        return status;
    status = writePart(os, attribute_.get(), attribute_.ops());
    if (status.isNotSuccess())
        return status;
    // The related OID is written as a marker alone when it is empty; otherwise 999 and the OID
    // follow, with no line end after them, unlike the parts.
    if (relatedOid_.empty())
        return StatusStreamItems::writeNumber(os, ABSENT) ? SC_SUCCESS : QV_RECORD_STREAM_ERROR();
    if (!StatusStreamItems::writeNumber(os, PRESENT) ||
        !StatusStreamItems::writeOid(os, relatedOid_))
        return QV_RECORD_STREAM_ERROR();
    return SC_SUCCESS;
}

StatusCode ProblemRecord::instd(std::istream &is) {
    Trace trc(TAG, "ProblemRecord::instd(istream&)", 4);
    long long kind = 0;
    if (!StatusStreamItems::readNumber(is, kind))
        return QV_RECORD_STREAM_ERROR();
    // Any nonzero kind is read as an OID record. Fields are assigned as they are read, so a
    // failure later in the stream leaves the record partly updated.
    problemKind = kind != 0 ? PROBLEM_OID : PROBLEM_NUMBER;
    if (problemKind == PROBLEM_NUMBER) {
        long long number = 0;
        // A number outside the 32-bit signed range is rejected rather than truncated by the cast.
        if (!StatusStreamItems::readNumber(is, number) || number < INT32_MIN || number > INT32_MAX)
            return QV_RECORD_STREAM_ERROR();
        problemNumber = static_cast<sc_dpa_prob_t>(number);
    } else if (!StatusStreamItems::readOid(is, problemOid_)) {
        return QV_RECORD_STREAM_ERROR();
    }

    bool present = false;
    if (!readMarker(is, present))
        return QV_RECORD_STREAM_ERROR();
    // An absent part leaves whatever identification the record already held; instd does not clear
    // it. The attribute below behaves the same way.
    if (present) {
        const ObjectIdentificationOps *used = nullptr;
        ValueObjectIdentification *object = nullptr;
        StatusCode status = readPart(is, objectIdentificationOps(), used, object);
        if (status.isNotSuccess())
            return status;
        objectIdentification_ = Part<ValueObjectIdentification>(used, object);
    }

    if (!readMarker(is, present))
        return QV_RECORD_STREAM_ERROR();
    if (present) {
        const AttributeOps *used = nullptr;
        Attribute *object = nullptr;
        StatusCode status = readPart(is, attributeOps(), used, object);
        if (status.isNotSuccess())
            return status;
        attribute_ = Part<Attribute>(used, object);
    }

    if (!readMarker(is, present))
        return QV_RECORD_STREAM_ERROR();
    // An absent related OID likewise leaves the existing relatedOid_ unchanged.
    if (present && !StatusStreamItems::readOid(is, relatedOid_))
        return QV_RECORD_STREAM_ERROR();
    return SC_SUCCESS;
}

// ---- Registration -----------------------------------------------------------------------------

void ProblemRecord::setOidOps(const ProblemOidOps *ops) {
    // The release stores pair with the acquire loads below, so a thread that sees a pointer also
    // sees the operations it points to fully initialised.
    registeredOidOps.store(ops, std::memory_order_release);
}

void ProblemRecord::setObjectIdentificationOps(const ObjectIdentificationOps *ops) {
    registeredIdOps.store(ops, std::memory_order_release);
}

void ProblemRecord::setAttributeOps(const AttributeOps *ops) {
    registeredAttributeOps.store(ops, std::memory_order_release);
}

void ProblemRecord::setProblemInfoOps(const ProblemInfoOps *ops) {
    registeredInfoOps.store(ops, std::memory_order_release);
}

const ProblemOidOps *ProblemRecord::oidOps() {
    return registeredOidOps.load(std::memory_order_acquire);
}

const ObjectIdentificationOps *ProblemRecord::objectIdentificationOps() {
    return registeredIdOps.load(std::memory_order_acquire);
}

const AttributeOps *ProblemRecord::attributeOps() {
    return registeredAttributeOps.load(std::memory_order_acquire);
}

const ProblemInfoOps *ProblemRecord::problemInfoOps() {
    return registeredInfoOps.load(std::memory_order_acquire);
}

// An empty text or unregistered operations give an empty OidObject; otherwise the object made from
// the text is freed with ops->destroy.
OidObject ProblemRecord::makeOid(const std::string &dotted) {
    const ProblemOidOps *ops = oidOps();
    if (ops == nullptr || dotted.empty())
        return OidObject(nullptr, OidDeleter{});
    return OidObject(ops->fromDotted(dotted.c_str()), OidDeleter{ops->destroy});
}

std::string ProblemRecord::dottedOf(const Oid &oid) {
    const ProblemOidOps *ops = oidOps();
    return ops ? ops->toDotted(oid) : std::string();
}

} // namespace qv
