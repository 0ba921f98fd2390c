// The text a user sees for a status code, its diagnostic text and its stored stream form.

#include "common/StatusCode.h"

#include "common/QvLog.h"
#include "common/StatusStreamItems.h"
#include "common/Trace.h"

#include <algorithm>
#include <cstdint>
#include <istream>
#include <ostream>

// The server error of the stream reader and writer, naming this module and the line.
#define QV_CODE_STREAM_ERROR() QvLog::set_server_error(__FILE__, __LINE__)

namespace qv {

namespace {

constexpr const char *TAG = "XSCO";

constexpr long long PRESENT = 999;
constexpr long long ABSENT = -999;

// Appends every text that MESSAGE hands out in LOCALE, each followed by a line feed, until one
// is empty. The message is fetched from its start.
void appendFetchedTexts(Message message, Str &out, const QvLocale *locale) {
    message.setFetchCount(0);
    // Every message runs dry: a text or catalogue message after its first fetch, a status-code
    // message after its last problem record.
    while (true) {
        Str text;
        message.getMsgText(text, locale);
        if (text.isEmpty())
            return;
        out.append(text);
        out.append("\n");
    }
}

const char *productTag(sc_prod_code_t product) {
    static constexpr const char *tags[] = {"???", "DCE", "DFS", "DME", "INVALID"};
    return product < std::size(tags) ? tags[product] : "INVALID";
}

const char *componentTag(sc_comp_code_t component) {
    static constexpr const char *tags[] = {"QV ", "AS ", "EH ", "OID", "DIR", "DPO",    "SEC",
                                           "CLI", "SPL", "SPV", "PDB", "ENV", "INVALID"};
    return component < std::size(tags) ? tags[component] : "INVALID";
}

const char *severityTag(sc_sev_type_t severity) {
    static constexpr const char *tags[] = {"WARNING", "ERROR  ", "SEVERE "};
    const auto index = static_cast<unsigned>(severity);
    return index < std::size(tags) ? tags[index] : "INVALID";
}

const char *errorTypeTag(sc_err_type_t type) {
    static constexpr const char *tags[] = {"QV ", "DCE", "VELTRIX", "KELVOS", "VMS", "DPA"};
    const auto index = static_cast<unsigned>(type);
    return index < std::size(tags) ? tags[index] : "INVALID";
}

// A stored number that must lie in [LOW, HIGH]; false when it does not or is not a number.
bool readRanged(std::istream &is, long long low, long long high, long long &value) {
    return StatusStreamItems::readNumber(is, value) && value >= low && value <= high;
}

// Reads the nine fields of a set code into BODY.
bool readFields(std::istream &is, sc_scdata_t &body) {
    long long value = 0;
    if (!readRanged(is, 0, UINT16_MAX, value))
        return false;
    body.prodCode = static_cast<sc_prod_code_t>(std::min<long long>(value, INVALID_PRODUCT));
    if (!readRanged(is, 0, UINT16_MAX, value))
        return false;
    body.compCode = static_cast<sc_comp_code_t>(std::min<long long>(value, INVALID_COMPONENT));
    if (!readRanged(is, 0, UINT16_MAX, value))
        return false;
    body.errNumber = static_cast<unsigned short>(value);
    if (!readRanged(is, 0, INT32_MAX, value))
        return false;
    body.severity = static_cast<sc_sev_type_t>(std::min<long long>(value, SC_INVALID_SEVERITY));
    char logged = 0;
    if (!StatusStreamItems::readCharacter(is, logged))
        return false;
    body.isLogged = logged != '\0' ? 1 : 0;
    if (!readRanged(is, 0, INT32_MAX, value))
        return false;
    body.errType = static_cast<sc_err_type_t>(std::min<long long>(value, SC_INVALID_ERR_TYPE));
    if (!readRanged(is, 0, UINT32_MAX, value))
        return false;
    body.errCode = static_cast<sc_err_code_t>(value);
    if (!readRanged(is, 0, UINT16_MAX, value))
        return false;
    body.msgNumber = static_cast<sc_msg_num_t>(value);
    if (!readRanged(is, INT32_MIN, INT32_MAX, value))
        return false;
    body.dpaErr = static_cast<sc_dpa_err_t>(value);
    return true;
}

} // namespace

// ---- Text
// -----------------------------------------------------------------------------------------

void StatusCode::getMsgText(Str &out, const QvLocale *locale) const {
    Trace trc(TAG, "StatusCode::getMsgText(Str&,const QvLocale*)", 4);
    if (!body_)
        return;
    const QvLocale &chosen = locale ? *locale : PROCESS_DEFAULT_LOCALE;
    if (body_->altMsgs && !body_->altMsgs->empty()) {
        // Copies: fetching changes a message, and a message's text may lead back to this code.
        const std::vector<Message> messages(*body_->altMsgs);
        for (const Message &message : messages)
            appendFetchedTexts(message, out, &chosen);
        return;
    }
    appendFetchedTexts(Message(*this, SC_NULL, nullptr), out, &chosen);
}

Str StatusCode::getMsgAppendText() const {
    Str text;
    if (!body_)
        return text;
    text.append("(");
    text.append(productTag(body_->prodCode));
    text.append(",");
    text.append(componentTag(body_->compCode));
    text.append(",");
    text.append(static_cast<long>(body_->errNumber));
    text.append(",");
    text.append(severityTag(body_->severity));
    text.append(",");
    text.append(errorTypeTag(body_->errType));
    text.append(")");
    return text;
}

// ---- Stream form ------------------------------------------------------------------------------

StatusCode StatusCode::outstd(std::ostream &os) const {
    Trace trc(TAG, "StatusCode::outstd(ostream&)", 4);
    if (!body_)
        return StatusStreamItems::writeNumber(os, ABSENT) ? SC_SUCCESS : QV_CODE_STREAM_ERROR();
    // A restored code is logged again. (Only a marked code is written to: the shared constants,
    // which are never marked, may be saved from several threads.)
    if (body_->isLogged)
        body_->isLogged = 0;
    const sc_scdata_t &b = *body_;
    const bool written = StatusStreamItems::writeNumber(os, PRESENT) &&
                         StatusStreamItems::writeNumber(os, b.prodCode) &&
                         StatusStreamItems::writeNumber(os, b.compCode) &&
                         StatusStreamItems::writeNumber(os, b.errNumber) &&
                         StatusStreamItems::writeNumber(os, b.severity) &&
                         StatusStreamItems::writeCharacter(os, static_cast<char>(b.isLogged)) &&
                         StatusStreamItems::writeNumber(os, b.errType) &&
                         StatusStreamItems::writeNumber(os, b.errCode) &&
                         StatusStreamItems::writeNumber(os, b.msgNumber) &&
                         StatusStreamItems::writeNumber(os, b.dpaErr);
    if (!written)
        return QV_CODE_STREAM_ERROR();
    if (b.problems) {
        for (const ProblemRecord &record : *b.problems) {
            if (!StatusStreamItems::writeNumber(os, PRESENT))
                return QV_CODE_STREAM_ERROR();
            StatusCode status = record.outstd(os);
            if (status.isNotSuccess())
                return status;
        }
    }
    return StatusStreamItems::writeNumber(os, ABSENT) ? SC_SUCCESS : QV_CODE_STREAM_ERROR();
}

StatusCode StatusCode::instd(std::istream &is) {
    Trace trc(TAG, "StatusCode::instd(istream&)", 4);
    clear();
    long long marker = 0;
    if (!StatusStreamItems::readNumber(is, marker))
        return QV_CODE_STREAM_ERROR();
    if (marker < 0)
        return SC_SUCCESS;

    auto body = std::make_unique<sc_scdata_t>();
    if (!readFields(is, *body))
        return QV_CODE_STREAM_ERROR();
    body_ = std::move(body);

    if (!StatusStreamItems::readNumber(is, marker))
        return QV_CODE_STREAM_ERROR();
    if (marker < 0)
        return SC_SUCCESS;
    std::vector<ProblemRecord> records;
    while (marker > 0) {
        ProblemRecord record;
        StatusCode status = record.instd(is);
        if (status.isNotSuccess())
            return status;
        records.push_back(std::move(record));
        if (!StatusStreamItems::readNumber(is, marker))
            return QV_CODE_STREAM_ERROR();
    }
    // An empty list has no form of its own (it is written like no list at all).
    if (!records.empty())
        body_->problems = std::move(records);
    return SC_SUCCESS;
}

} // namespace qv
