// The problem information and the alternate messages of status codes.

#include "common/StatusCode.h"

#include "common/QvLog.h"
#include "common/Trace.h"

#include <memory>
#include <vector>

namespace qv {

namespace {

// Tag given to each Trace in this module.
constexpr const char *TAG = "XSCO";

// An attribute of a higher library, released with the operations it was made with.
struct AttributeDeleter {
    // A deleter without ops (as default-constructed) destroys nothing, so an empty or unowned
    // pointer is never passed to destroy.
    const AttributeOps *ops = nullptr;
    void operator()(Attribute *attribute) const noexcept {
        if (attribute && ops)
            ops->destroy(attribute);
    }
};
using AttributeObject = std::unique_ptr<Attribute, AttributeDeleter>;

struct IdentificationDeleter {
    const ObjectIdentificationOps *ops = nullptr;
    void operator()(ValueObjectIdentification *id) const noexcept {
        if (id && ops)
            ops->destroy(id);
    }
};
using IdentificationObject = std::unique_ptr<ValueObjectIdentification, IdentificationDeleter>;

// A new identification of OBJECTCLASS for VALUE, or null when it cannot be built.
IdentificationObject buildIdentification(const Value &value, const Oid &objectClass) {
    const ObjectIdentificationOps *ops = ProblemRecord::objectIdentificationOps();
    ValueObjectIdentification *id = nullptr;
    // When no identification ops are registered or the build call fails, an empty pointer whose
    // deleter has no ops is returned.
    if (ops == nullptr || setProblemInfoObjectIdentification(id, value, objectClass).isNotSuccess())
        return IdentificationObject(nullptr, IdentificationDeleter{});
    // The deleter keeps the ops, so the identification is destroyed when the owning pointer leaves
    // scope.
    return IdentificationObject(id, IdentificationDeleter{ops});
}

// Gives each of RECORDS without object identification one of OBJECTCLASS built from VALUE
// (built once, when the first such record is met; a failure leaves them without) and, with
// RELATE, OBJECTCLASS as its related OID. True when a record changed.
bool identifyRecords(std::vector<ProblemRecord> &records, const Value &value,
                     const Oid &objectClass, bool relate) {
    IdentificationObject id;
    // Separates "not tried" from "tried and failed", so a failed build is not retried for each
    // later record; with three unidentified records and a failing build, it runs once and all
    // three stay without identification, though with RELATE each still gets the OID.
    bool built = false;
    bool changed = false;
    for (ProblemRecord &record : records) {
        if (record.hasObjectIdentification())
            continue;
        if (!built) {
            id = buildIdentification(value, objectClass);
            built = true;
        }
        if (id)
            changed = record.setObjectIdentification(*id) || changed;
        if (relate)
            changed = record.setRelatedOid(objectClass) || changed;
    }
    return changed;
}

} // namespace

StatusCode setProblemInfoObjectIdentification(ValueObjectIdentification *&out, const Value &value,
                                              const Oid &objectClass) {
    Trace trc(TAG, "setProblemInfoObjectIdentification", 4);
    const ProblemInfoOps *ops = ProblemRecord::problemInfoOps();
    if (ops == nullptr)
        return QvLog::log_internal_error(__FILE__, __LINE__);
    // The status of makeObjectIdentification is returned as is; OUT is filled by those ops.
    return ops->makeObjectIdentification(out, value, objectClass);
}

// ---- Problem information ------------------------------------------------------------------------

void StatusCode::setProblemInfo(const Value &value, const Oid &objectClass) {
    Trace trc(TAG, "StatusCode::setProblemInfo(const Value&,const Oid&)", 4);
    if (!body_ || !body_->problems)
        return;
    // With relate set, the related OID is written on each unidentified record even if one is
    // already present, unlike the Oid-only overload. Clearing isLogged makes a changed code count
    // as not yet logged.
    if (identifyRecords(*body_->problems, value, objectClass, true))
        body_->isLogged = 0;
}

void StatusCode::setProblemInfo(const ValueObjectIdentification &id) {
    Trace trc(TAG, "StatusCode::setProblemInfo(const ValueObjectIdentification&)", 4);
    if (!body_ || !body_->problems)
        return;
    bool changed = false;
    for (ProblemRecord &record : *body_->problems) {
        if (!record.hasObjectIdentification())
            changed = record.setObjectIdentification(id) || changed;
    }
    if (changed)
        body_->isLogged = 0;
}

void StatusCode::setProblemInfo(const Oid &oid) {
    Trace trc(TAG, "StatusCode::setProblemInfo(const Oid&)", 4);
    if (!body_ || !body_->problems)
        return;
    bool changed = false;
    for (ProblemRecord &record : *body_->problems) {
        // Only empty related OIDs are filled; existing ones stay.
        if (record.getRelatedOid().empty())
            changed = record.setRelatedOid(oid) || changed;
    }
    if (changed)
        body_->isLogged = 0;
}

// At most one record changes per call. The first record with no attribute takes this one. A record
// holding an equal attribute is skipped. At the first record holding a different one, a copy of
// that record with the new attribute is appended. Example: records [A] with attribute B become [A,
// copy-of-A-with-B]; records [B] with B stay unchanged; an empty list stays empty.
void StatusCode::setProblemInfo(const Attribute &attribute) {
    Trace trc(TAG, "StatusCode::setProblemInfo(const Attribute&)", 4);
    const AttributeOps *ops = ProblemRecord::attributeOps();
    if (!body_ || !body_->problems || ops == nullptr)
        return;
    std::vector<ProblemRecord> &records = *body_->problems;
    for (std::size_t i = 0; i < records.size(); ++i) {
        const Attribute *held = records[i].getAttribute();
        if (held == nullptr) {
            records[i].setAttribute(attribute);
            body_->isLogged = 0;
            return;
        }
        if (ops->equal(*held, attribute))
            continue;
        // The copy is made before push_back, because growing the vector may move records[i] while
        // it is being read.
        ProblemRecord added(records[i]);
        added.setAttribute(attribute);
        records.push_back(std::move(added));
        body_->isLogged = 0;
        return;
    }
}

void StatusCode::setProblemInfo(const Value &value, const Oid &objectClass,
                                const Attribute &attribute) {
    Trace trc(TAG, "StatusCode::setProblemInfo(const Value&,const Oid&,const Attribute&)", 4);
    // The attribute goes first, so a record appended by it is also reached by the identification
    // pass below.
    setProblemInfo(attribute);
    if (!body_ || !body_->problems)
        return;
    if (identifyRecords(*body_->problems, value, objectClass, false))
        body_->isLogged = 0;
}

void StatusCode::setProblemInfo(const ValueObjectIdentification &id, const Attribute &attribute) {
    // Attribute first, so an appended copy also gets the identification if it lacks one.
    setProblemInfo(attribute);
    setProblemInfo(id);
}

void StatusCode::setProblemInfo(const Oid &oid, const Attribute &attribute) {
    setProblemInfo(attribute);
    setProblemInfo(oid);
}

void StatusCode::setProblemInfoAttr(const Oid &attributeType) {
    Trace trc(TAG, "StatusCode::setProblemInfoAttr(const Oid&)", 4);
    const ProblemInfoOps *info = ProblemRecord::problemInfoOps();
    const AttributeOps *ops = ProblemRecord::attributeOps();
    if (!body_ || !body_->problems || info == nullptr || ops == nullptr)
        return;
    // The attribute exists only for this call and is released through the attribute ops at return.
    // A null result from makeAttribute leaves the records unchanged.
    const AttributeObject attribute(info->makeAttribute(attributeType, nullptr),
                                    AttributeDeleter{ops});
    if (attribute)
        setProblemInfo(*attribute);
}

void StatusCode::setProblemInfoAttr(const Oid &attributeType, const Value &value) {
    Trace trc(TAG, "StatusCode::setProblemInfoAttr(const Oid&,const Value&)", 4);
    const ProblemInfoOps *info = ProblemRecord::problemInfoOps();
    const AttributeOps *ops = ProblemRecord::attributeOps();
    if (!body_ || !body_->problems || info == nullptr || ops == nullptr)
        return;
    const AttributeObject attribute(info->makeAttribute(attributeType, &value),
                                    AttributeDeleter{ops});
    if (attribute)
        setProblemInfo(*attribute);
}

bool StatusCode::containsObjectClassInsert(const Oid &objectClass) const {
    const ProblemInfoOps *info = ProblemRecord::problemInfoOps();
    if (!body_ || !body_->problems || info == nullptr)
        return false;
    for (const ProblemRecord &record : *body_->problems) {
        // Records without an identification are skipped. The loop stops at the first match.
        const ValueObjectIdentification *id = record.getObjectIdentification();
        if (id && info->hasObjectClass(*id, objectClass))
            return true;
    }
    return false;
}

// ---- Alternate messages -----------------------------------------------------------------------

void StatusCode::setAlternateMsg(const Message &message, sc_append_msg_t where) {
    if (!body_)
        return;
    // The list is created on first use.
    auto &messages = body_->altMsgs ? *body_->altMsgs : body_->altMsgs.emplace();
    // A zero WHERE puts the message in front; any other value appends it.
    if (where == 0)
        messages.insert(messages.begin(), message);
    else
        messages.push_back(message);
    body_->isLogged = 0;
}

void StatusCode::setAlternateMsg(const StatusCode &other, sc_append_msg_t where) {
    Trace trc(TAG, "StatusCode::setAlternateMsg(const StatusCode&,sc_append_msg_t)", 4);
    // A successful OTHER adds nothing.
    if (!body_ || other.isSuccess())
        return;
    const std::vector<Message> *theirs = other.getAlternateMsgList();
    if (theirs && !theirs->empty()) {
        // A copy, since OTHER may be this code.
        const std::vector<Message> messages(*theirs);
        // Each message is added on its own, so with a zero WHERE the order reverses: theirs [m1,
        // m2] ends as [m2, m1, …].
        for (const Message &message : messages)
            setAlternateMsg(message, where);
        return;
    }
    // Without alternate messages of its own, OTHER is added as a message that refers to that code
    // itself.
    setAlternateMsg(Message(other, SC_NULL, nullptr), where);
}

unsigned long StatusCode::getAlternateMsgNumber() const noexcept {
    const auto *messages = getAlternateMsgList();
    // The number of the first alternate message, or 0 when there is no list or it is empty.
    return messages && !messages->empty() ? messages->front().getNumber() : 0;
}

} // namespace qv
