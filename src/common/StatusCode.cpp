/*
 * Builds, copies, assigns, compares and converts status codes whose whole state is one heap body,
 * and defines the shared success codes and the constant codes. Codes built from fields store
 * product and component through the clamp helpers. Assignment asks keepsTarget, which ranks DPA
 * error kinds through precedence, before it copies or takes a body. toDME and fromDME pack
 * product, component and error number into one number, and operator== with a number compares only
 * that form. The constants are built by one small helper per family at an early initialisation
 * priority.
 */
#include "common/StatusCode.h"

#include "common/QvLog.h"
#include "common/Trace.h"

namespace qv {

namespace {

constexpr const char *TAG = "XSCO";

// Products above DME_PRODUCT (3) are stored as INVALID_PRODUCT; e.g. 7 from a decoded 32-bit form
// becomes 4.
sc_prod_code_t clampProduct(sc_prod_code_t prod) {
    return prod > DME_PRODUCT ? INVALID_PRODUCT : prod;
}

// Components above ENV_COMPONENT (11) become INVALID_COMPONENT (12), which keeps a 16-bit
// component read by fromDME inside the known range.
sc_comp_code_t clampComponent(sc_comp_code_t comp) {
    return comp > ENV_COMPONENT ? INVALID_COMPONENT : comp;
}

// The assignment precedence of a DPA error kind: the lower value wins. Kinds that the system
// does not use, and kinds outside the table (only a damaged stored code carries one), count as
// not DPA errors.
int precedence(sc_dpa_err_t kind) {
    // Indexed by the enum value: security (9) ranks 1, service (10) 2, access (3) 3, printer (12)
    // 4, selection (13) 5, document access (11) 6, attribute (1) 7, update (4) 8; the zeros are
    // DPA_ERR_NONE and the unused kinds.
    static constexpr int order[] = {0, 7, 0, 3, 8, 0, 0, 0, 0, 1, 2, 6, 4, 5};
    const auto index = static_cast<unsigned>(kind);
    // The unsigned cast turns a negative kind into a large index, so it also falls outside the
    // table and ranks 0.
    return index < std::size(order) ? order[index] : 0;
}

// Whether assigning SOURCE leaves TARGET as it is. An error never yields to nothing more than a
// warning: a warning target always takes an error.
bool keepsTarget(const sc_scdata_t &target, const sc_scdata_t &source) {
    // A warning source over a warning target goes on to the ranking below.
    if (target.severity == SC_WARNING && source.severity != SC_WARNING)
        return false;
    // The target stays only when its rank is strictly lower: security (1) keeps out service (2),
    // and a non-DPA target (0) keeps out every DPA error; a non-DPA source (0) always replaces the
    // target, and for two equal ranks the source wins.
    return precedence(target.dpaErr) < precedence(source.dpaErr);
}

} // namespace

// A success source copies as a null handle with no allocation; a set source has its body copied
// along with its message and record lists.
StatusCode::StatusCode(const StatusCode &other)
    : body_(other.body_ ? std::make_unique<sc_scdata_t>(*other.body_) : nullptr) {}

StatusCode::StatusCode(sc_prod_code_t prod, sc_comp_code_t comp, unsigned short errNumber,
                       sc_sev_type_t severity, sc_err_type_t errType, sc_err_code_t errCode,
                       sc_msg_num_t msgNumber) {
    // body_ is still null here, so setStatusCode allocates the body.
    setStatusCode(prod, comp, errNumber, severity, errType, errCode, msgNumber);
}

// The problem number is wrapped in a temporary ProblemRecord and passed to the ProblemRecord
// constructor, which copies it.
StatusCode::StatusCode(sc_prod_code_t prod, sc_comp_code_t comp, unsigned short errNumber,
                       sc_sev_type_t severity, sc_dpa_err_t dpaErr, sc_dpa_prob_t problem)
    : StatusCode(prod, comp, errNumber, severity, dpaErr, ProblemRecord(problem)) {}

StatusCode::StatusCode(sc_prod_code_t prod, sc_comp_code_t comp, unsigned short errNumber,
                       sc_sev_type_t severity, sc_dpa_err_t dpaErr, const Oid &problemOid)
    : StatusCode(prod, comp, errNumber, severity, dpaErr, ProblemRecord(problemOid)) {}

StatusCode::StatusCode(sc_prod_code_t prod, sc_comp_code_t comp, unsigned short errNumber,
                       sc_sev_type_t severity, sc_dpa_err_t dpaErr, const ProblemRecord &problem)
    : body_(std::make_unique<sc_scdata_t>()) {
    // errCode, msgNumber and the logged mark keep the body's defaults of 0.
    body_->prodCode = clampProduct(prod);
    body_->compCode = clampComponent(comp);
    body_->errNumber = errNumber;
    body_->severity = severity;
    body_->errType = SC_DPA_ERR_TYPE;
    body_->dpaErr = dpaErr;
    // The record list holds exactly one copy of PROBLEM, as record 1.
    body_->problems.emplace(1, problem);
}

void StatusCode::assignFrom(const sc_scdata_t &source) {
    // The copy is made before body_ is replaced, so a failed allocation leaves the old body;
    // otherwise the old body and its lists are freed, and SOURCE's alternate messages and records
    // come along.
    body_ = std::make_unique<sc_scdata_t>(source);
}

StatusCode &StatusCode::operator=(const StatusCode &other) {
    // Returns before keepsTarget, which would otherwise copy the body onto itself.
    if (this == &other)
        return *this;
    // Success empties the target whatever it held, even a higher-ranked error.
    if (!other.body_) {
        clear();
        return *this;
    }
    // A success target always takes the source; only a set target asks keepsTarget.
    if (body_ && keepsTarget(*body_, *other.body_))
        return *this;
    assignFrom(*other.body_);
    return *this;
}

StatusCode &StatusCode::operator=(StatusCode &&other) noexcept {
    if (this == &other)
        return *this;
    if (!other.body_) {
        clear();
        return *this;
    }
    if (body_ && keepsTarget(*body_, *other.body_))
        return *this;
    // The body pointer is taken without allocation, leaving OTHER as success; when the target is
    // kept, OTHER keeps its body.
    body_ = std::move(other.body_);
    return *this;
}

// A full comparison: error number 129 and the first problem record or, for a received code with
// error number 0, the error type, DPA kind and first record.
bool StatusCode::NoContact() const { return *this == DPA_E_QVE_SERVER_NOT_UP; }

void StatusCode::setStatusCode(sc_prod_code_t prod, sc_comp_code_t comp, unsigned short errNumber,
                               sc_sev_type_t severity, sc_err_type_t errType, sc_err_code_t errCode,
                               sc_msg_num_t msgNumber) {
    // An existing body is reused, and every field is rewritten below.
    if (!body_)
        body_ = std::make_unique<sc_scdata_t>();
    body_->prodCode = clampProduct(prod);
    body_->compCode = clampComponent(comp);
    body_->errNumber = errNumber;
    body_->severity = severity;
    body_->isLogged = 0;
    body_->errType = errType;
    body_->errCode = errCode;
    body_->msgNumber = msgNumber;
    // Resetting the DPA kind and both lists keeps a reused body from still reading as a DPA error
    // with old records or messages.
    body_->dpaErr = DPA_ERR_NONE;
    body_->altMsgs.reset();
    body_->problems.reset();
}

void StatusCode::setSeverity(sc_sev_type_t severity) noexcept {
    // On success there is no body, so these setters can never turn success into an error.
    if (body_)
        body_->severity = severity;
}

void StatusCode::setErrType(sc_err_type_t errType) noexcept {
    if (body_)
        body_->errType = errType;
}

void StatusCode::setErrCode(sc_err_code_t errCode) noexcept {
    if (body_)
        body_->errCode = errCode;
}

void StatusCode::setMsgNumber(sc_msg_num_t msgNumber) noexcept {
    if (body_)
        body_->msgNumber = msgNumber;
}

void StatusCode::setIsLogged(BOOLEAN logged) noexcept {
    if (body_)
        body_->isLogged = logged;
}

bool StatusCode::operator==(const StatusCode &other) const {
    if (!body_ || !other.body_)
        return !body_ && !other.body_;
    const sc_scdata_t &a = *body_;
    const sc_scdata_t &b = *other.body_;
    // Error number 0 on either side narrows the comparison; e.g. PLACE_HOLDER_STATUSCODE (type 0,
    // no DPA kind, no records) equals every set code of type 0 without DPA kind or records, such
    // as SC_OUT_OF_MEMORY.
    if (a.errNumber == 0 || b.errNumber == 0) {
        // A code built from a received problem OID carries no error number of its own.
        if (a.errType != b.errType || a.dpaErr != b.dpaErr)
            return false;
    } else if (a.prodCode != b.prodCode || a.compCode != b.compCode || a.errNumber != b.errNumber ||
               a.severity != b.severity || a.errType != b.errType || a.msgNumber != b.msgNumber ||
               a.dpaErr != b.dpaErr) {
        return false;
    }
    // A code with records never equals one without.
    if (!a.problems || !b.problems)
        return !a.problems && !b.problems;
    if (a.problems->empty() || b.problems->empty())
        return a.problems->empty() && b.problems->empty();
    // Only the first records take part, compared by ProblemRecord's equality; later records are
    // ignored.
    return a.problems->front() == b.problems->front();
}

bool StatusCode::operator==(const unsigned long &dme) const {
    unsigned long own = 0;
    // Only product, component and error number take part, so codes differing in severity, type or
    // message number can equal the same number.
    toDME(own);
    return own == dme;
}

void StatusCode::toDME(unsigned long &out) const noexcept {
    if (!body_) {
        out = 0;
        return;
    }
    // Example: DPA_E_QVE_INTERNAL_ERROR (product 3, component 0, error 52) gives 0x30000034;
    // QV_E_CLI_UNKNOWN_COMMAND (3, 7, 100) gives 0x30007064.
    out = (static_cast<unsigned long>(body_->prodCode) << 28) |
          (static_cast<unsigned long>(body_->compCode) << 12) | body_->errNumber;
}

void StatusCode::fromDME(unsigned long in) {
    if (in == 0) {
        clear();
        return;
    }
    // Takes four bits of product, sixteen of component and twelve of error number, then clamps
    // them in setStatusCode. 0x30007064 gives 3, 7, 100 with message number 0, which matches
    // QV_E_CLI_UNKNOWN_COMMAND by 32-bit form but not by operator== (its message number is 146).
    setStatusCode(static_cast<sc_prod_code_t>((in >> 28) & 0xF),
                  static_cast<sc_comp_code_t>((in >> 12) & 0xFFFF),
                  static_cast<unsigned short>(in & 0xFFF), SC_ERROR, SC_QV_ERR_TYPE, 0, 0);
}

bool StatusCode::checkAnyError(const char *file, int line) {
    // Warnings and success return before the Trace object is made, so only the error path is
    // traced.
    if (!isError())
        return false;
    Trace trc(TAG, "StatusCode::checkAnyError(const char*,int)", 4);
    QvLog::log_any_error(*this, file, line);
    return true;
}

bool StatusCode::setInternalError(const char *file, int line) const {
    if (!isError())
        return false;
    Trace trc(TAG, "StatusCode::setInternalError(const char*,int)", 4);
    // A full comparison, so SC_OUT_OF_MEMORY (a non-DPA code) takes the internal-error branch.
    if (*this == DPA_S_QVE_OUT_OF_MEMORY)
        QvLog::log_out_of_memory(file, line);
    else
        QvLog::log_internal_error(file, line);
    return true;
}

// The shared codes. The empty ones are constant-initialised and usable at any time.
constinit const StatusCode SC_SUCCESS{};
// Like SC_SUCCESS, these are empty handles that never allocate.
constinit const StatusCode SC_NULL{};
// Each thread has its own scratch code, so writes from different threads never share a body.
constinit thread_local StatusCode SC_NULL_NC{};
constinit thread_local StatusCode AS_dummy_stat{};
constinit const StatusCode SC_MISSING_ATTRIB{};
constinit const StatusCode SC_MISSING_VALUE{};

// The constant error codes are built ahead of every static initialiser of normal priority, so
// that code running during static initialisation (loggers, loaders) never meets an unbuilt
// constant, which would read as success.
#define QV_STATUS_CONSTANT [[gnu::init_priority(200)]] const StatusCode

namespace {

// Standard problems: error severity, product DME, component QV, and one record holding KIND's
// problem number.
StatusCode iso(unsigned short errNumber, sc_dpa_err_t kind, sc_dpa_prob_t problem) {
    return StatusCode(DME_PRODUCT, QV_COMPONENT, errNumber, SC_ERROR, kind, problem);
}

// A DPA error of the system's own problems: its problem record names the problem by OID. The
// OIDs are those of the dictionary's ID_QV_QVE_... constants (data/oid/oid-registry.txt), given
// here by their dotted identifiers because the dictionary lies above this library.
StatusCode qve(unsigned short errNumber, sc_sev_type_t severity, sc_dpa_err_t kind,
               const char *problemOid) {
    // The problem record comes from ProblemRecord::withProblemOid applied to the dotted OID text.
    return StatusCode(DME_PRODUCT, QV_COMPONENT, errNumber, severity, kind,
                      ProblemRecord::withProblemOid(problemOid));
}

// The arc of the system's own problem OIDs.
#define QVE_PROBLEM(n) "1.3.18.0.4.1.6.3." #n

// Command client errors have error type 0, error code 0 and a catalogue message number, and no
// problem records.
StatusCode cli(unsigned short errNumber, sc_msg_num_t msgNumber) {
    return StatusCode(DME_PRODUCT, CLI_COMPONENT, errNumber, SC_ERROR, SC_QV_ERR_TYPE, 0,
                      msgNumber);
}

// Being warnings, these are always replaced by any error assigned over them.
StatusCode suvWarning(unsigned short errNumber) {
    return StatusCode(DME_PRODUCT, SPV_COMPONENT, errNumber, SC_WARNING, SC_QV_ERR_TYPE, 0, 0);
}

} // namespace

// toDME gives this and DPA_E_ISO_ACC_INA_OBJ_CLA the same 0x30000001; operator== on codes tells
// them apart by error type and DPA kind.
QV_STATUS_CONSTANT SC_OUT_OF_MEMORY(DME_PRODUCT, QV_COMPONENT, 1, SC_ERROR, SC_QV_ERR_TYPE, 0, 0);
// Its error number 0 puts it on the narrowed path of operator==.
QV_STATUS_CONSTANT PLACE_HOLDER_STATUSCODE(DME_PRODUCT, QV_COMPONENT, 0, SC_ERROR, SC_QV_ERR_TYPE,
                                           0, 0);

// Problem numbers repeat across kinds (1 is an access, document, printer, security, selection,
// service and update problem), so only kind and number together name the problem.
QV_STATUS_CONSTANT DPA_E_ISO_ACC_INA_OBJ_CLA = iso(1, DPA_ERR_ACCESS, INAPPROPRIATE_OBJECT_CLASS);
QV_STATUS_CONSTANT DPA_E_ISO_ACC_INS_ACC_RIG = iso(2, DPA_ERR_ACCESS, INSUFFICIENT_ACCESS_RIGHTS);
QV_STATUS_CONSTANT DPA_E_ISO_ACC_CAN_INT_JOB = iso(3, DPA_ERR_ACCESS, CANNOT_INTERRUPT_JOB);
QV_STATUS_CONSTANT DPA_E_ISO_ACC_INA_OBJ_STA = iso(4, DPA_ERR_ACCESS, INAPPROPRIATE_OBJECT_STATE);

QV_STATUS_CONSTANT DPA_E_ISO_ATT_INV_ATT_SYN = iso(5, DPA_ERR_ATTRIBUTE, INVALID_ATTRIBUTE_SYNTAX);
QV_STATUS_CONSTANT DPA_E_ISO_ATT_UND_ATT_TYP = iso(6, DPA_ERR_ATTRIBUTE, UNDEFINED_ATTRIBUTE_TYPE);
QV_STATUS_CONSTANT DPA_E_ISO_ATT_INA_MAT = iso(7, DPA_ERR_ATTRIBUTE, INAPPROPRIATE_MATCHING);
QV_STATUS_CONSTANT DPA_E_ISO_ATT_CON_VIO = iso(8, DPA_ERR_ATTRIBUTE, CONSTRAINT_VIOLATION);
QV_STATUS_CONSTANT DPA_E_ISO_ATT_UNS_ATT_TYP =
    iso(9, DPA_ERR_ATTRIBUTE, UNSUPPORTED_ATTRIBUTE_TYPE);
QV_STATUS_CONSTANT DPA_E_ISO_ATT_ILL_MOD = iso(10, DPA_ERR_ATTRIBUTE, ILLEGAL_MODIFICATION);
QV_STATUS_CONSTANT DPA_E_ISO_ATT_INC_OTH_ATT =
    iso(11, DPA_ERR_ATTRIBUTE, INCONSISTENT_WITH_OTHER_ATTRIBUTES);
QV_STATUS_CONSTANT DPA_E_ISO_ATT_UND_ATT_VAL =
    iso(12, DPA_ERR_ATTRIBUTE, UNDEFINED_ATTRIBUTE_VALUE);
QV_STATUS_CONSTANT DPA_E_ISO_ATT_UNS_ATT_VAL =
    iso(13, DPA_ERR_ATTRIBUTE, UNSUPPORTED_ATTRIBUTE_VALUE);
QV_STATUS_CONSTANT DPA_E_ISO_ATT_INV_NON_COM_ATT_MOD =
    iso(14, DPA_ERR_ATTRIBUTE, INVALID_NON_COMPULSORY_ATTRIBUTE_MODIFICATION);
QV_STATUS_CONSTANT DPA_E_ISO_ATT_PER_JOB_ATT_INA =
    iso(15, DPA_ERR_ATTRIBUTE, PER_JOB_ATTRIBUTE_INADMISSIBLE);
QV_STATUS_CONSTANT DPA_E_ISO_ATT_NOT_MUL_VAL = iso(16, DPA_ERR_ATTRIBUTE, NOT_MULTI_VALUED);
QV_STATUS_CONSTANT DPA_E_ISO_ATT_MAN_ATT_OMI =
    iso(17, DPA_ERR_ATTRIBUTE, MANDATORY_ATTRIBUTE_OMITTED);
QV_STATUS_CONSTANT DPA_E_ISO_ATT_ILL_OBJ_CLA = iso(57, DPA_ERR_ATTRIBUTE, ILLEGAL_FOR_OBJECT_CLASS);

QV_STATUS_CONSTANT DPA_E_ISO_DOC_DOC_NOT_AVA =
    iso(18, DPA_ERR_DOCUMENT_ACCESS, DOCUMENT_NOT_AVAILABLE);
QV_STATUS_CONSTANT DPA_E_ISO_DOC_REF_MOD = iso(19, DPA_ERR_DOCUMENT_ACCESS, REFERENT_MODIFIED);
QV_STATUS_CONSTANT DPA_E_ISO_DOC_ACC_DEN = iso(20, DPA_ERR_DOCUMENT_ACCESS, ACCESS_DENIED);
QV_STATUS_CONSTANT DPA_E_ISO_DOC_UNK_DOC = iso(21, DPA_ERR_DOCUMENT_ACCESS, UNKNOWN_DOCUMENT);
QV_STATUS_CONSTANT DPA_E_ISO_DOC_NO_DOC_IN_JOB =
    iso(22, DPA_ERR_DOCUMENT_ACCESS, NO_DOCUMENTS_IN_JOB);

QV_STATUS_CONSTANT DPA_E_ISO_PRI_PRI_ERR = iso(23, DPA_ERR_PRINTER, PRINTER_ERROR_PROB);
QV_STATUS_CONSTANT DPA_E_ISO_PRI_PRI_NEE_ATT = iso(24, DPA_ERR_PRINTER, PRINTER_NEEDS_ATTENTION);
QV_STATUS_CONSTANT DPA_E_ISO_PRI_PRI_NEE_KEY_OPE =
    iso(25, DPA_ERR_PRINTER, PRINTER_NEEDS_KEY_OPERATOR);

QV_STATUS_CONSTANT DPA_E_ISO_SEC_INA_AUT = iso(26, DPA_ERR_SECURITY, INAPPROPREATE_AUTHENTICATION);
QV_STATUS_CONSTANT DPA_E_ISO_SEC_INV_CRE = iso(27, DPA_ERR_SECURITY, INVALID_CREDENTIALS);
QV_STATUS_CONSTANT DPA_E_ISO_SEC_INS_OPE_RIG =
    iso(28, DPA_ERR_SECURITY, INSUFFICIENT_OPERATION_RIGHTS);
QV_STATUS_CONSTANT DPA_E_ISO_SEC_INV_PAC = iso(29, DPA_ERR_SECURITY, INVALID_PAC);

QV_STATUS_CONSTANT DPA_E_ISO_SEL_INV_IDE = iso(30, DPA_ERR_SELECTION, INVALID_IDENTIFICATION);
QV_STATUS_CONSTANT DPA_E_ISO_SEL_UNK_IDE = iso(31, DPA_ERR_SELECTION, UNKNOWN_IDENTIFICATION);
QV_STATUS_CONSTANT DPA_E_ISO_SEL_OBJ_ALR_EXI = iso(32, DPA_ERR_SELECTION, OBJECT_ALREADY_EXISTS);

QV_STATUS_CONSTANT DPA_E_ISO_SER_SER_BUS = iso(33, DPA_ERR_SERVICE, SERVER_BUSY);
QV_STATUS_CONSTANT DPA_E_ISO_SER_SER_UNA = iso(34, DPA_ERR_SERVICE, SERVER_UNAVAILABLE);
QV_STATUS_CONSTANT DPA_E_ISO_SER_OPE_TOO_COM = iso(35, DPA_ERR_SERVICE, OPERATION_TOO_COMPLEX);
QV_STATUS_CONSTANT DPA_E_ISO_SER_RES_LIM_EXC = iso(36, DPA_ERR_SERVICE, RESOURCE_LIMIT_EXCEEDED);
QV_STATUS_CONSTANT DPA_E_ISO_SER_UNC_SER_ERR = iso(37, DPA_ERR_SERVICE, UNCLASSIFIED_SERVER_ERROR);
QV_STATUS_CONSTANT DPA_E_ISO_SER_TOO_MAN_ITE_IN_LIS =
    iso(38, DPA_ERR_SERVICE, TOO_MANY_ITEMS_IN_LIST);
QV_STATUS_CONSTANT DPA_E_ISO_SER_COM_RES_NOT_AVA =
    iso(39, DPA_ERR_SERVICE, COMPULSORY_RESOURCE_NOT_AVAILABLE);
QV_STATUS_CONSTANT DPA_E_ISO_SER_CAN_DOC_UNS =
    iso(40, DPA_ERR_SERVICE, CANCEL_DOCUMENT_UNSUPPORTED);
QV_STATUS_CONSTANT DPA_E_ISO_SER_MOD_DOC_UNS =
    iso(41, DPA_ERR_SERVICE, MODIFY_DOCUMENT_UNSUPPORTED);
QV_STATUS_CONSTANT DPA_E_ISO_SER_PRI_MUL_DOC_UNS =
    iso(42, DPA_ERR_SERVICE, PRINT_MULTIPLE_DOCUMENTS_UNSUPPORTED);
QV_STATUS_CONSTANT DPA_E_ISO_SER_UNS_PAR_VAL =
    iso(43, DPA_ERR_SERVICE, UNSUPPORTED_PARAMETER_VALUE);
QV_STATUS_CONSTANT DPA_E_ISO_SER_INV_CHE = iso(44, DPA_ERR_SERVICE, INVALID_CHECKPOINT);
QV_STATUS_CONSTANT DPA_E_ISO_SER_INV_CON_CON =
    iso(45, DPA_ERR_SERVICE, INVALID_CONTINUATION_CONTEXT);
QV_STATUS_CONSTANT DPA_E_ISO_SER_PAU_LIM_EXC = iso(46, DPA_ERR_SERVICE, PAUSE_LIMIT_EXCEEDED);
QV_STATUS_CONSTANT DPA_E_ISO_SER_UNS_OPE = iso(47, DPA_ERR_SERVICE, UNSUPPORTED_OPERATION);

QV_STATUS_CONSTANT DPA_E_ISO_UPD_NO_MOD_ALL = iso(48, DPA_ERR_UPDATE, NO_MODIFICATIONS_ALLOWED);
QV_STATUS_CONSTANT DPA_E_ISO_UPD_INS_UPD_RIG = iso(49, DPA_ERR_UPDATE, INSUFFICIENT_UPDATE_RIGHTS);
QV_STATUS_CONSTANT DPA_E_ISO_UPD_PRE_OPE_INC =
    iso(50, DPA_ERR_UPDATE, PREVIOUS_OPERATION_INCOMPLETE);
QV_STATUS_CONSTANT DPA_E_ISO_UPD_CAN_NOT_POS = iso(51, DPA_ERR_UPDATE, CANCELLATION_NOT_POSSIBLE);

// QVE_PROBLEM(0) expands to "1.3.18.0.4.1.6.3.0"; this and DPA_S_QVE_INTERNAL_ERROR share that OID
// but differ in error number (52, 53) and severity.
QV_STATUS_CONSTANT DPA_E_QVE_INTERNAL_ERROR = qve(52, SC_ERROR, DPA_ERR_SECURITY, QVE_PROBLEM(0));
QV_STATUS_CONSTANT DPA_S_QVE_INTERNAL_ERROR = qve(53, SC_SEVERE, DPA_ERR_SECURITY, QVE_PROBLEM(0));
QV_STATUS_CONSTANT DPA_S_QVE_OUT_OF_MEMORY = qve(54, SC_SEVERE, DPA_ERR_SECURITY, QVE_PROBLEM(1));
QV_STATUS_CONSTANT DPA_E_QVE_SYS_ERR = qve(55, SC_ERROR, DPA_ERR_PRINTER, QVE_PROBLEM(2));
QV_STATUS_CONSTANT DPA_E_QVE_DCE_ERR = qve(56, SC_ERROR, DPA_ERR_SECURITY, QVE_PROBLEM(3));
QV_STATUS_CONSTANT DPA_E_QVE_EMPTY_BINDINGSET = qve(59, SC_ERROR, DPA_ERR_ACCESS, QVE_PROBLEM(6));
QV_STATUS_CONSTANT DPA_E_QVE_KLY_INV_PRI_NAM = qve(89, SC_ERROR, DPA_ERR_PRINTER, QVE_PROBLEM(7));
// A DPA warning: any non-warning code assigned over it replaces it, whatever the kinds.
QV_STATUS_CONSTANT DPA_W_QVE_PAUSEJOB_NO_JOB = qve(90, SC_WARNING, DPA_ERR_PRINTER, QVE_PROBLEM(8));
QV_STATUS_CONSTANT DPA_E_QVE_SERVER_IS_ACTIVE = qve(121, SC_ERROR, DPA_ERR_ACCESS, QVE_PROBLEM(9));
QV_STATUS_CONSTANT DPA_E_QVE_FIL_UNK_ATT = qve(122, SC_ERROR, DPA_ERR_SECURITY, QVE_PROBLEM(10));
QV_STATUS_CONSTANT DPA_E_QVE_FIL_SYNTAX = qve(123, SC_ERROR, DPA_ERR_SECURITY, QVE_PROBLEM(11));
QV_STATUS_CONSTANT DPA_E_QVE_POSIX_ASN_MISMATCH =
    qve(124, SC_ERROR, DPA_ERR_SECURITY, QVE_PROBLEM(12));
QV_STATUS_CONSTANT DPA_E_QVE_NOT_LOGGED_IN = qve(127, SC_ERROR, DPA_ERR_SECURITY, QVE_PROBLEM(13));
QV_STATUS_CONSTANT DPA_E_QVE_SERVER_NOT_UP = qve(129, SC_ERROR, DPA_ERR_SECURITY, QVE_PROBLEM(14));
QV_STATUS_CONSTANT DPA_E_QVE_PRI_NOT_SUP_JOB = qve(131, SC_ERROR, DPA_ERR_PRINTER, QVE_PROBLEM(15));
QV_STATUS_CONSTANT DPA_E_QVE_PRI_NOT_REA_JOB = qve(132, SC_ERROR, DPA_ERR_PRINTER, QVE_PROBLEM(16));
QV_STATUS_CONSTANT DPA_E_QVE_FILE_PULL_ERROR = qve(133, SC_ERROR, DPA_ERR_ACCESS, QVE_PROBLEM(17));
QV_STATUS_CONSTANT DPA_S_QVE_FILE_PULL_ERROR = qve(134, SC_SEVERE, DPA_ERR_ACCESS, QVE_PROBLEM(18));

// Several codes share message number 146 or 50; operator== still tells them apart by error number.
QV_STATUS_CONSTANT QV_E_CLI_UNKNOWN_COMMAND = cli(100, 146);
QV_STATUS_CONSTANT QV_E_CLI_UNKNOWN_ERROR = cli(101, 146);
QV_STATUS_CONSTANT QV_E_CLI_INVALID_SYNTAX = cli(102, 146);
QV_STATUS_CONSTANT QV_E_CLI_INVALID_OPTION = cli(103, 3);
QV_STATUS_CONSTANT QV_E_CLI_INVALID_ATTR = cli(104, 33);
QV_STATUS_CONSTANT QV_E_CLI_INVALID_ATTR_VALUE = cli(105, 32);
QV_STATUS_CONSTANT QV_E_CLI_NO_OBJECT_INSTANCE = cli(106, 2);
QV_STATUS_CONSTANT QV_E_CLI_NO_PRINTER_NAME = cli(108, 49);
QV_STATUS_CONSTANT QV_E_CLI_INVALID_CLASS = cli(109, 4);
QV_STATUS_CONSTANT QV_E_CLI_GID_ALREADY_ASSIGNED = cli(110, 50);
QV_STATUS_CONSTANT QV_E_CLI_JOBID_NOT_FOUND = cli(111, 50);
QV_STATUS_CONSTANT QV_E_CLI_INVALID_LOCAL_ID = cli(112, 50);
QV_STATUS_CONSTANT QV_E_CLI_INVALID_OBJECT_INSTANCE = cli(1113, 51);
QV_STATUS_CONSTANT QV_E_CLI_COMM_ERROR = cli(114, 168);
QV_STATUS_CONSTANT QV_E_CLI_NO_REM_ATTR = cli(115, 53);
QV_STATUS_CONSTANT QV_E_CLI_NO_DEF_ATTR = cli(116, 67);
QV_STATUS_CONSTANT QV_E_CLI_FILE_ACCESS = cli(118, 140);
QV_STATUS_CONSTANT QV_E_CLI_DUP_FILE = cli(119, 152);
QV_STATUS_CONSTANT QV_E_CLI_PARSER_FATAL = cli(120, 146);

QV_STATUS_CONSTANT QV_W_SUV_NO_MORE_DOCS = suvWarning(125);
QV_STATUS_CONSTANT QV_W_SUV_DOC_NOT_YET_RECEIVED = suvWarning(126);

} // namespace qv
