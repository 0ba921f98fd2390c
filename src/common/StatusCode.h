#pragma once
// The result of nearly every operation of the system.
//
// A `StatusCode` is a handle of one pointer. The empty handle is success: returning, copying,
// testing and destroying a success code allocate nothing. A set code owns one body record
// (`sc_scdata_t`) that says where the error comes from (product, component, error number), how
// bad it is (severity), what kind it is (error type, DPA error kind), which catalogue message
// explains it, its problem records and its alternate messages. Bodies are never shared: copying
// a code copies its body and lists.
//
// Assignment is not a plain copy: a code that already holds a more important DPA error keeps it
// (see operator=), but an error assigned over a warning always replaces the warning.
//
// This header also declares the shared codes and the constant status codes of the system: the
// DPA errors of the standard problems (DPA_E_ISO_...), the system's own DPA errors
// (DPA_E_QVE_..., DPA_S_QVE_..., DPA_W_QVE_...), the errors of the command client (QV_E_CLI_...)
// and the warnings of the supervisor (QV_W_SUV_...). The constants are built before any other
// static initialiser of the program runs and are never changed.
//
// Thread-safety: a code has no lock; it belongs to one thread at a time. The constants may be
// read from any thread. The scratch codes `SC_NULL_NC` and `AS_dummy_stat` are per thread.

#include "common/Message.h"
#include "common/ProblemRecord.h"
#include "common/QvLocale.h"
#include "common/Str.h"

#include <iosfwd>
#include <memory>
#include <optional>
#include <vector>

namespace qv {

class Oid;
class ValueObjectIdentification;
class Attribute;
class Value;

using BOOLEAN = unsigned char;

using sc_prod_code_t = unsigned short;
using sc_comp_code_t = unsigned short;
using sc_msg_num_t = unsigned short;
using sc_err_code_t = unsigned int;
// Where an alternate message goes: 0 at the head of the list, any other value at its tail.
using sc_append_msg_t = int;

enum sc_sev_type_t : int {
    SC_WARNING = 0,
    SC_ERROR = 1,
    SC_SEVERE = 2,
    SC_INVALID_SEVERITY = 3,
};

enum sc_err_type_t : int {
    SC_QV_ERR_TYPE = 0,      // the system's own codes
    SC_DCE_ERR_TYPE = 1,     // errCode holds a foreign system error number
    SC_VELTRIX_ERR_TYPE = 2, // not produced by the server
    SC_KELVOS_ERR_TYPE = 3,  // warnings of the parser and filter code
    SC_VMS_ERR_TYPE = 4,     // not produced by the server
    SC_DPA_ERR_TYPE = 5,     // DPA errors: dpaErr and the problem records are set
    SC_INVALID_ERR_TYPE = 6,
};

// DPA error kinds; each has its own error form on the wire. Kinds 2, 5, 6, 7 and 8 are unused.
enum sc_dpa_err_t : int {
    DPA_ERR_NONE = 0,
    DPA_ERR_ATTRIBUTE = 1,
    DPA_ERR_ACCESS = 3,
    DPA_ERR_UPDATE = 4,
    DPA_ERR_SECURITY = 9,
    DPA_ERR_SERVICE = 10,
    DPA_ERR_DOCUMENT_ACCESS = 11,
    DPA_ERR_PRINTER = 12,
    DPA_ERR_SELECTION = 13,
};

// Product codes. Every code of the system uses DME_PRODUCT; larger values are stored as
// INVALID_PRODUCT.
inline constexpr sc_prod_code_t DCE_PRODUCT = 1;
inline constexpr sc_prod_code_t DFS_PRODUCT = 2;
inline constexpr sc_prod_code_t DME_PRODUCT = 3;
inline constexpr sc_prod_code_t INVALID_PRODUCT = 4;

// Component codes; larger values are stored as INVALID_COMPONENT.
inline constexpr sc_comp_code_t QV_COMPONENT = 0;
inline constexpr sc_comp_code_t AS_COMPONENT = 1;
inline constexpr sc_comp_code_t EH_COMPONENT = 2;
inline constexpr sc_comp_code_t OID_COMPONENT = 3;
inline constexpr sc_comp_code_t DIR_COMPONENT = 4;
inline constexpr sc_comp_code_t DPO_COMPONENT = 5;
inline constexpr sc_comp_code_t SEC_COMPONENT = 6;
inline constexpr sc_comp_code_t CLI_COMPONENT = 7;
inline constexpr sc_comp_code_t SPL_COMPONENT = 8;
inline constexpr sc_comp_code_t SPV_COMPONENT = 9;
inline constexpr sc_comp_code_t PDB_COMPONENT = 10;
inline constexpr sc_comp_code_t ENV_COMPONENT = 11;
inline constexpr sc_comp_code_t INVALID_COMPONENT = 12;

// Problem numbers of the DPA error kinds, as the protocol numbers them.
inline constexpr sc_dpa_prob_t NON_DPA_PROB = 0;
// access
inline constexpr sc_dpa_prob_t INAPPROPRIATE_OBJECT_CLASS = 1;
inline constexpr sc_dpa_prob_t INSUFFICIENT_ACCESS_RIGHTS = 2;
inline constexpr sc_dpa_prob_t CANNOT_INTERRUPT_JOB = 3;
inline constexpr sc_dpa_prob_t INAPPROPRIATE_OBJECT_STATE = 4;
// attribute
inline constexpr sc_dpa_prob_t INVALID_ATTRIBUTE_SYNTAX = 2;
inline constexpr sc_dpa_prob_t UNDEFINED_ATTRIBUTE_TYPE = 3;
inline constexpr sc_dpa_prob_t INAPPROPRIATE_MATCHING = 4;
inline constexpr sc_dpa_prob_t CONSTRAINT_VIOLATION = 5;
inline constexpr sc_dpa_prob_t UNSUPPORTED_ATTRIBUTE_TYPE = 6;
inline constexpr sc_dpa_prob_t ILLEGAL_MODIFICATION = 7;
inline constexpr sc_dpa_prob_t INCONSISTENT_WITH_OTHER_ATTRIBUTES = 8;
inline constexpr sc_dpa_prob_t UNDEFINED_ATTRIBUTE_VALUE = 9;
inline constexpr sc_dpa_prob_t UNSUPPORTED_ATTRIBUTE_VALUE = 10;
inline constexpr sc_dpa_prob_t INVALID_NON_COMPULSORY_ATTRIBUTE_MODIFICATION = 11;
inline constexpr sc_dpa_prob_t PER_JOB_ATTRIBUTE_INADMISSIBLE = 12;
inline constexpr sc_dpa_prob_t NOT_MULTI_VALUED = 13;
inline constexpr sc_dpa_prob_t MANDATORY_ATTRIBUTE_OMITTED = 14;
inline constexpr sc_dpa_prob_t ILLEGAL_FOR_OBJECT_CLASS = 15;
// document access
inline constexpr sc_dpa_prob_t DOCUMENT_NOT_AVAILABLE = 1;
inline constexpr sc_dpa_prob_t REFERENT_MODIFIED = 2;
inline constexpr sc_dpa_prob_t ACCESS_DENIED = 3;
inline constexpr sc_dpa_prob_t UNKNOWN_DOCUMENT = 4;
inline constexpr sc_dpa_prob_t NO_DOCUMENTS_IN_JOB = 5;
// printer
inline constexpr sc_dpa_prob_t PRINTER_ERROR_PROB = 1;
inline constexpr sc_dpa_prob_t PRINTER_NEEDS_ATTENTION = 2;
inline constexpr sc_dpa_prob_t PRINTER_NEEDS_KEY_OPERATOR = 3;
// security
inline constexpr sc_dpa_prob_t INAPPROPREATE_AUTHENTICATION = 1;
inline constexpr sc_dpa_prob_t INVALID_CREDENTIALS = 2;
inline constexpr sc_dpa_prob_t INSUFFICIENT_OPERATION_RIGHTS = 3;
inline constexpr sc_dpa_prob_t INVALID_PAC = 4;
// selection
inline constexpr sc_dpa_prob_t INVALID_IDENTIFICATION = 1;
inline constexpr sc_dpa_prob_t UNKNOWN_IDENTIFICATION = 2;
inline constexpr sc_dpa_prob_t OBJECT_ALREADY_EXISTS = 3;
// service
inline constexpr sc_dpa_prob_t SERVER_BUSY = 1;
inline constexpr sc_dpa_prob_t SERVER_UNAVAILABLE = 2;
inline constexpr sc_dpa_prob_t OPERATION_TOO_COMPLEX = 3;
inline constexpr sc_dpa_prob_t RESOURCE_LIMIT_EXCEEDED = 4;
inline constexpr sc_dpa_prob_t UNCLASSIFIED_SERVER_ERROR = 5;
inline constexpr sc_dpa_prob_t TOO_MANY_ITEMS_IN_LIST = 6;
inline constexpr sc_dpa_prob_t COMPULSORY_RESOURCE_NOT_AVAILABLE = 7;
inline constexpr sc_dpa_prob_t CANCEL_DOCUMENT_UNSUPPORTED = 8;
inline constexpr sc_dpa_prob_t MODIFY_DOCUMENT_UNSUPPORTED = 9;
inline constexpr sc_dpa_prob_t PRINT_MULTIPLE_DOCUMENTS_UNSUPPORTED = 10;
inline constexpr sc_dpa_prob_t UNSUPPORTED_PARAMETER_VALUE = 11;
inline constexpr sc_dpa_prob_t INVALID_CHECKPOINT = 12;
inline constexpr sc_dpa_prob_t INVALID_CONTINUATION_CONTEXT = 13;
inline constexpr sc_dpa_prob_t PAUSE_LIMIT_EXCEEDED = 14;
inline constexpr sc_dpa_prob_t UNSUPPORTED_OPERATION = 15;
// update
inline constexpr sc_dpa_prob_t NO_MODIFICATIONS_ALLOWED = 1;
inline constexpr sc_dpa_prob_t INSUFFICIENT_UPDATE_RIGHTS = 2;
inline constexpr sc_dpa_prob_t PREVIOUS_OPERATION_INCOMPLETE = 4;
inline constexpr sc_dpa_prob_t CANCELLATION_NOT_POSSIBLE = 5;

// The body of a set status code.
struct sc_scdata_t {
    sc_prod_code_t prodCode = 0;
    sc_comp_code_t compCode = 0;
    unsigned short errNumber = 0;
    sc_sev_type_t severity = SC_WARNING;
    // The code has been written to the logs; cleared whenever a message is added.
    BOOLEAN isLogged = 0;
    sc_err_type_t errType = SC_QV_ERR_TYPE;
    sc_err_code_t errCode = 0;
    sc_msg_num_t msgNumber = 0;
    sc_dpa_err_t dpaErr = DPA_ERR_NONE;
    // Absent until the first message is added.
    std::optional<std::vector<Message>> altMsgs;
    // Present on DPA errors only; record n of the code is element n - 1.
    std::optional<std::vector<ProblemRecord>> problems;
};

class StatusCode {
  public:
    // Success.
    constexpr StatusCode() noexcept = default;
    StatusCode(const StatusCode &other);
    // The source becomes success.
    StatusCode(StatusCode &&other) noexcept = default;
    // A code of any error type without problem records.
    StatusCode(sc_prod_code_t prod, sc_comp_code_t comp, unsigned short errNumber,
               sc_sev_type_t severity, sc_err_type_t errType, sc_err_code_t errCode,
               sc_msg_num_t msgNumber);
    // A DPA error of the given kind with one problem record holding the problem number.
    StatusCode(sc_prod_code_t prod, sc_comp_code_t comp, unsigned short errNumber,
               sc_sev_type_t severity, sc_dpa_err_t dpaErr, sc_dpa_prob_t problem);
    // A DPA error of the given kind whose one problem record is a copy of PROBLEM.
    StatusCode(sc_prod_code_t prod, sc_comp_code_t comp, unsigned short errNumber,
               sc_sev_type_t severity, sc_dpa_err_t dpaErr, const ProblemRecord &problem);
    // A DPA error of the given kind with one problem record naming the problem by PROBLEMOID.
    StatusCode(sc_prod_code_t prod, sc_comp_code_t comp, unsigned short errNumber,
               sc_sev_type_t severity, sc_dpa_err_t dpaErr, const Oid &problemOid);
    ~StatusCode() = default;

    // Assignment by precedence: success empties the target; an error over a warning always
    // wins; otherwise a target whose DPA error kind is more important than the source's keeps
    // its error (a non-DPA code is never replaced by a DPA error; security before service,
    // access, printer, selection, document access, attribute and update errors); in every
    // other case the target becomes a deep copy of the source.
    StatusCode &operator=(const StatusCode &other);
    // The same rule; when the source is taken, it is left as success.
    StatusCode &operator=(StatusCode &&other) noexcept;

    // Releases the body with its lists; the code becomes success.
    void clear() noexcept { body_.reset(); }

    bool isSuccess() const noexcept { return !body_; }
    bool isNotSuccess() const noexcept { return static_cast<bool>(body_); }
    bool isWarning() const noexcept { return body_ && body_->severity == SC_WARNING; }
    bool isSevere() const noexcept { return body_ && body_->severity == SC_SEVERE; }
    // Set and not a warning: errors and severe errors.
    bool isError() const noexcept { return body_ && body_->severity != SC_WARNING; }
    bool isLogged() const noexcept { return body_ && body_->isLogged; }
    // The peer server is not up (the code equals DPA_E_QVE_SERVER_NOT_UP).
    bool NoContact() const;

    // Sets every field as the seven-argument constructor does; alternate messages and problem
    // records are dropped.
    void setStatusCode(sc_prod_code_t prod, sc_comp_code_t comp, unsigned short errNumber,
                       sc_sev_type_t severity, sc_err_type_t errType, sc_err_code_t errCode,
                       sc_msg_num_t msgNumber);
    // Each writes its field of a set code and does nothing on success.
    void setSeverity(sc_sev_type_t severity) noexcept;
    void setErrType(sc_err_type_t errType) noexcept;
    void setErrCode(sc_err_code_t errCode) noexcept;
    void setMsgNumber(sc_msg_num_t msgNumber) noexcept;
    void setIsLogged(BOOLEAN logged) noexcept;

    // The fields of the body; 0 for success.
    sc_prod_code_t getProdCode() const noexcept { return body_ ? body_->prodCode : 0; }
    sc_comp_code_t getCompCode() const noexcept { return body_ ? body_->compCode : 0; }
    unsigned short getErrNumber() const noexcept { return body_ ? body_->errNumber : 0; }
    sc_sev_type_t getSeverity() const noexcept { return body_ ? body_->severity : SC_WARNING; }
    sc_err_type_t getErrType() const noexcept { return body_ ? body_->errType : SC_QV_ERR_TYPE; }
    sc_err_code_t getErrCode() const noexcept { return body_ ? body_->errCode : 0; }
    sc_msg_num_t getMsgNumber() const noexcept { return body_ ? body_->msgNumber : 0; }
    sc_dpa_err_t getDpaErr() const noexcept { return body_ ? body_->dpaErr : DPA_ERR_NONE; }
    // The problem records, or null when the code has none (success and every non-DPA code).
    const std::vector<ProblemRecord> *getProblemRecords() const noexcept {
        return body_ && body_->problems ? &*body_->problems : nullptr;
    }

    // ---- Problem information ----
    // Each works on the problem records that the code has (a DPA error has at least one) and
    // does nothing on a success code or a code without records. A record that changes clears
    // the logged mark. The parts come from the libraries that registered with ProblemRecord;
    // until they have, no record takes a part of theirs.

    // A record without object identification gets one of OBJECTCLASS built from VALUE
    // (setProblemInfoObjectIdentification; a failure leaves it without) and OBJECTCLASS as its
    // related OID.
    void setProblemInfo(const Value &value, const Oid &objectClass);
    // A record without object identification gets a copy of ID.
    void setProblemInfo(const ValueObjectIdentification &id);
    // A record without related OID gets OID.
    void setProblemInfo(const Oid &oid);
    // The first record without attribute gets a copy of ATTRIBUTE; records holding an equal
    // attribute are passed over; at the first record holding another attribute a copy of that
    // record with ATTRIBUTE is appended. So a code collects one record per offending attribute.
    void setProblemInfo(const Attribute &attribute);
    // setProblemInfo(attribute), then a record without object identification gets one built
    // from VALUE and OBJECTCLASS (its related OID is left as it is).
    void setProblemInfo(const Value &value, const Oid &objectClass, const Attribute &attribute);
    // setProblemInfo(attribute), then setProblemInfo(id).
    void setProblemInfo(const ValueObjectIdentification &id, const Attribute &attribute);
    // setProblemInfo(attribute), then setProblemInfo(oid).
    void setProblemInfo(const Oid &oid, const Attribute &attribute);
    // setProblemInfo with an attribute of ATTRIBUTETYPE without values, or holding a copy of
    // VALUE; nothing when that attribute cannot be built or the value not appended.
    void setProblemInfoAttr(const Oid &attributeType);
    void setProblemInfoAttr(const Oid &attributeType, const Value &value);
    // Whether some record names an object of OBJECTCLASS.
    bool containsObjectClassInsert(const Oid &objectClass) const;

    // ---- Alternate messages ----

    // Adds a copy of MESSAGE at the head (0) or the tail (any other value) of the alternate
    // messages and clears the logged mark; nothing on a success code.
    void setAlternateMsg(const Message &message, sc_append_msg_t where);
    // Adds OTHER's alternate messages one by one in their order, or, when it has none, the
    // message of OTHER itself (a status-code message); nothing when either code is success.
    void setAlternateMsg(const StatusCode &other, sc_append_msg_t where);
    // The alternate messages in order, or null when the code is success or has none.
    const std::vector<Message> *getAlternateMsgList() const noexcept {
        return body_ && body_->altMsgs ? &*body_->altMsgs : nullptr;
    }
    // The number of the first alternate message, 0 when there is none.
    unsigned long getAlternateMsgNumber() const noexcept;

    // The identity of the error: product, component, error number, severity, error type,
    // message number, DPA kind and the first problem record. A code built from a received
    // problem (error number 0) is compared by error type, DPA kind and first record only. The
    // error code, the logged mark and the alternate messages never take part.
    bool operator==(const StatusCode &other) const;
    bool operator!=(const StatusCode &other) const { return !(*this == other); }
    // Compare the 32-bit form with a number.
    bool operator==(const unsigned long &dme) const;
    bool operator!=(const unsigned long &dme) const { return !(*this == dme); }

    // The 32-bit form: 0 for success, else product << 28 | component << 12 | error number.
    void toDME(unsigned long &out) const noexcept;
    // Sets the code from the 32-bit form: 0 is success; otherwise an error (severity error) of
    // error type 0 with the product, component and error number of the form.
    void fromDME(unsigned long in);

    // ---- Text and stream forms ----

    // Appends the code's text in LOCALE (PROCESS_DEFAULT_LOCALE when null) to OUT, each text
    // followed by a line feed: the text of every alternate message in order when the code has
    // any, else its own text (its catalogue message, or one text per problem record as long as
    // the records give one). Success appends nothing.
    void getMsgText(Str &out, const QvLocale *locale) const;
    // The fields for diagnostics: "(product,component,error number,severity,error type)" with
    // the tags of each field, e.g. "(DME,QV ,33,ERROR  ,DPA)"; empty for success.
    Str getMsgAppendText() const;
    // Writes the stored form: one item a line; -999 for success; else 999, the nine fields
    // (the logged mark as one NUL character: the mark is cleared first, so that a restored
    // code is logged again), then the problem records, each after 999, and -999 (or -999
    // alone when the code has no records). Alternate messages are not stored. Numbers do not
    // depend on the stream's locale or flags. SC_SUCCESS, or the error of the part or the
    // stream that failed, at which point writing stopped.
    StatusCode outstd(std::ostream &os) const;
    // Replaces the code by the one read from the stored form. Out-of-range fields are stored
    // as the invalid value of their kind (product 4, component 12, severity 3, error type 6).
    // A damaged form gives the server error: when the fields themselves are damaged the code
    // is success; when a problem record is, the code keeps its fields and has no records.
    StatusCode instd(std::istream &is);

    // When the code is an error, logs it once through QvLog::log_any_error with the caller's
    // position and answers true; a warning or success answers false and logs nothing.
    bool checkAnyError(const char *file, int line);
    // When the code is an error, logs an out-of-memory record (for DPA_S_QVE_OUT_OF_MEMORY) or
    // an internal-error record with the caller's position and answers true; the code itself is
    // not changed.
    bool setInternalError(const char *file, int line) const;

  private:
    void assignFrom(const sc_scdata_t &source);

    std::unique_ptr<sc_scdata_t> body_;
};

// A new object identification of OBJECTCLASS in OUT whose instance is VALUE: a copy of it for the
// identifier syntaxes (job and document identifiers, object identifiers, distinguished name
// strings, font references, names or OIDs), else its display text as a distinguished name
// string. On an error (logged) OUT is left untouched; DPA_S_QVE_OUT_OF_MEMORY when memory is
// exhausted. The work is the value library's (ProblemInfoOps); while it has not registered, the
// result is the internal error and OUT is left untouched.
StatusCode setProblemInfoObjectIdentification(ValueObjectIdentification *&out, const Value &value,
                                              const Oid &objectClass);

// Shared codes. SC_SUCCESS, SC_NULL, SC_MISSING_ATTRIB and SC_MISSING_VALUE are success;
// SC_NULL_NC and AS_dummy_stat are scratch codes that nobody reads (one per thread).
extern const StatusCode SC_SUCCESS;
extern const StatusCode SC_NULL;
extern thread_local StatusCode SC_NULL_NC;
extern thread_local StatusCode AS_dummy_stat;
extern const StatusCode SC_MISSING_ATTRIB;
extern const StatusCode SC_MISSING_VALUE;
extern const StatusCode SC_OUT_OF_MEMORY;
// An error of no particular kind.
extern const StatusCode PLACE_HOLDER_STATUSCODE;

// DPA errors of the standard problems: access errors.
extern const StatusCode DPA_E_ISO_ACC_INA_OBJ_CLA;
extern const StatusCode DPA_E_ISO_ACC_INS_ACC_RIG;
extern const StatusCode DPA_E_ISO_ACC_CAN_INT_JOB;
extern const StatusCode DPA_E_ISO_ACC_INA_OBJ_STA;
// Attribute errors.
extern const StatusCode DPA_E_ISO_ATT_INV_ATT_SYN;
extern const StatusCode DPA_E_ISO_ATT_UND_ATT_TYP;
extern const StatusCode DPA_E_ISO_ATT_INA_MAT;
extern const StatusCode DPA_E_ISO_ATT_CON_VIO;
extern const StatusCode DPA_E_ISO_ATT_UNS_ATT_TYP;
extern const StatusCode DPA_E_ISO_ATT_ILL_MOD;
extern const StatusCode DPA_E_ISO_ATT_INC_OTH_ATT;
extern const StatusCode DPA_E_ISO_ATT_UND_ATT_VAL;
extern const StatusCode DPA_E_ISO_ATT_UNS_ATT_VAL;
extern const StatusCode DPA_E_ISO_ATT_INV_NON_COM_ATT_MOD;
extern const StatusCode DPA_E_ISO_ATT_PER_JOB_ATT_INA;
extern const StatusCode DPA_E_ISO_ATT_NOT_MUL_VAL;
extern const StatusCode DPA_E_ISO_ATT_MAN_ATT_OMI;
extern const StatusCode DPA_E_ISO_ATT_ILL_OBJ_CLA;
// Document access errors.
extern const StatusCode DPA_E_ISO_DOC_DOC_NOT_AVA;
extern const StatusCode DPA_E_ISO_DOC_REF_MOD;
extern const StatusCode DPA_E_ISO_DOC_ACC_DEN;
extern const StatusCode DPA_E_ISO_DOC_UNK_DOC;
extern const StatusCode DPA_E_ISO_DOC_NO_DOC_IN_JOB;
// Printer errors.
extern const StatusCode DPA_E_ISO_PRI_PRI_ERR;
extern const StatusCode DPA_E_ISO_PRI_PRI_NEE_ATT;
extern const StatusCode DPA_E_ISO_PRI_PRI_NEE_KEY_OPE;
// Security errors.
extern const StatusCode DPA_E_ISO_SEC_INA_AUT;
extern const StatusCode DPA_E_ISO_SEC_INV_CRE;
extern const StatusCode DPA_E_ISO_SEC_INS_OPE_RIG;
extern const StatusCode DPA_E_ISO_SEC_INV_PAC;
// Selection errors.
extern const StatusCode DPA_E_ISO_SEL_INV_IDE;
extern const StatusCode DPA_E_ISO_SEL_UNK_IDE;
extern const StatusCode DPA_E_ISO_SEL_OBJ_ALR_EXI;
// Service errors.
extern const StatusCode DPA_E_ISO_SER_SER_BUS;
extern const StatusCode DPA_E_ISO_SER_SER_UNA;
extern const StatusCode DPA_E_ISO_SER_OPE_TOO_COM;
extern const StatusCode DPA_E_ISO_SER_RES_LIM_EXC;
extern const StatusCode DPA_E_ISO_SER_UNC_SER_ERR;
extern const StatusCode DPA_E_ISO_SER_TOO_MAN_ITE_IN_LIS;
extern const StatusCode DPA_E_ISO_SER_COM_RES_NOT_AVA;
extern const StatusCode DPA_E_ISO_SER_CAN_DOC_UNS;
extern const StatusCode DPA_E_ISO_SER_MOD_DOC_UNS;
extern const StatusCode DPA_E_ISO_SER_PRI_MUL_DOC_UNS;
extern const StatusCode DPA_E_ISO_SER_UNS_PAR_VAL;
extern const StatusCode DPA_E_ISO_SER_INV_CHE;
extern const StatusCode DPA_E_ISO_SER_INV_CON_CON;
extern const StatusCode DPA_E_ISO_SER_PAU_LIM_EXC;
extern const StatusCode DPA_E_ISO_SER_UNS_OPE;
// Update errors.
extern const StatusCode DPA_E_ISO_UPD_NO_MOD_ALL;
extern const StatusCode DPA_E_ISO_UPD_INS_UPD_RIG;
extern const StatusCode DPA_E_ISO_UPD_PRE_OPE_INC;
extern const StatusCode DPA_E_ISO_UPD_CAN_NOT_POS;

// DPA errors of the system's own problems, each named by a problem OID.
extern const StatusCode DPA_E_QVE_INTERNAL_ERROR;
extern const StatusCode DPA_S_QVE_INTERNAL_ERROR;
extern const StatusCode DPA_S_QVE_OUT_OF_MEMORY;
extern const StatusCode DPA_E_QVE_SYS_ERR;
extern const StatusCode DPA_E_QVE_DCE_ERR;
extern const StatusCode DPA_E_QVE_EMPTY_BINDINGSET;
extern const StatusCode DPA_E_QVE_KLY_INV_PRI_NAM;
extern const StatusCode DPA_W_QVE_PAUSEJOB_NO_JOB;
extern const StatusCode DPA_E_QVE_SERVER_IS_ACTIVE;
extern const StatusCode DPA_E_QVE_FIL_UNK_ATT;
extern const StatusCode DPA_E_QVE_FIL_SYNTAX;
extern const StatusCode DPA_E_QVE_POSIX_ASN_MISMATCH;
extern const StatusCode DPA_E_QVE_NOT_LOGGED_IN;
extern const StatusCode DPA_E_QVE_SERVER_NOT_UP;
extern const StatusCode DPA_E_QVE_PRI_NOT_SUP_JOB;
extern const StatusCode DPA_E_QVE_PRI_NOT_REA_JOB;
extern const StatusCode DPA_E_QVE_FILE_PULL_ERROR;
extern const StatusCode DPA_S_QVE_FILE_PULL_ERROR;

// Errors of the command client.
extern const StatusCode QV_E_CLI_UNKNOWN_COMMAND;
extern const StatusCode QV_E_CLI_UNKNOWN_ERROR;
extern const StatusCode QV_E_CLI_INVALID_SYNTAX;
extern const StatusCode QV_E_CLI_INVALID_OPTION;
extern const StatusCode QV_E_CLI_INVALID_ATTR;
extern const StatusCode QV_E_CLI_INVALID_ATTR_VALUE;
extern const StatusCode QV_E_CLI_NO_OBJECT_INSTANCE;
extern const StatusCode QV_E_CLI_NO_PRINTER_NAME;
extern const StatusCode QV_E_CLI_INVALID_CLASS;
extern const StatusCode QV_E_CLI_GID_ALREADY_ASSIGNED;
extern const StatusCode QV_E_CLI_JOBID_NOT_FOUND;
extern const StatusCode QV_E_CLI_INVALID_LOCAL_ID;
extern const StatusCode QV_E_CLI_INVALID_OBJECT_INSTANCE;
extern const StatusCode QV_E_CLI_COMM_ERROR;
extern const StatusCode QV_E_CLI_NO_REM_ATTR;
extern const StatusCode QV_E_CLI_NO_DEF_ATTR;
extern const StatusCode QV_E_CLI_FILE_ACCESS;
extern const StatusCode QV_E_CLI_DUP_FILE;
extern const StatusCode QV_E_CLI_PARSER_FATAL;

// Warnings of the supervisor.
extern const StatusCode QV_W_SUV_NO_MORE_DOCS;
extern const StatusCode QV_W_SUV_DOC_NOT_YET_RECEIVED;

} // namespace qv
