#pragma once
// Stand-ins for the objects of the higher libraries that problem records and message inserts
// hold (Oid, ValueObjectIdentification, Attribute, Value), registered with ProblemRecord and
// Insert for the life of a fixture.
//
// Every stand-in is a FakePart, handed around under the higher library's type name:
// - an OID: TEXT is its dotted identifier; it is shown by the name NAMES gives it;
// - an object identification: TEXT is the instance name, OBJECTCLASS the class's dotted id;
// - an attribute: TEXT is "name=values" ("name" alone without values);
// - a value: TEXT is its display text; "bad" cannot be made into an identification or an
//   attribute value.
// The stream form of an identification or attribute is its text's byte count, a blank and the
// text. Not thread-safe: install it only while no other thread uses records or inserts.

#include "common/Insert.h"
#include "common/ProblemRecord.h"
#include "common/QvLog.h"
#include "common/StatusCode.h"

#include <gtest/gtest.h>

#include <istream>
#include <map>
#include <ostream>
#include <string>

namespace qv::test {

struct FakePart {
    std::string text;
    std::string objectClass;
};

inline const FakePart &fake(const void *object) { return *static_cast<const FakePart *>(object); }
template <typename T> const T &as(const FakePart &part) {
    return *reinterpret_cast<const T *>(&part);
}

// Dotted identifiers used by the tests and the names they are shown by.
inline constexpr const char *OC_JOB = "1.0.10175.1.3.1";
inline constexpr const char *OC_PRINTER = "1.0.10175.1.3.2";
inline constexpr const char *ATT_JOB_NAME = "1.0.10175.1.4.1";

inline std::string nameOfOid(const std::string &dotted) {
    static const std::map<std::string, std::string> names = {
        {OC_JOB, "job"}, {OC_PRINTER, "printer"}, {ATT_JOB_NAME, "job-name"}};
    const auto found = names.find(dotted);
    return found != names.end() ? found->second : dotted;
}

inline FakePart *fakeCopy(const FakePart &source) { return new FakePart(source); }

// The counted stream form.
inline StatusCode fakeOut(std::ostream &os, const FakePart &part) {
    os << part.text.size() << ' ' << part.text << ' ' << part.objectClass.size() << ' '
       << part.objectClass;
    return os ? SC_SUCCESS : QvLog::set_server_error(__FILE__, __LINE__);
}

inline bool readCounted(std::istream &is, std::string &out) {
    long length = -1;
    if (!(is >> length) || length < 0 || length > 4096 || is.get() != ' ')
        return false;
    out.assign(static_cast<std::size_t>(length), '\0');
    return static_cast<bool>(is.read(out.data(), length));
}

inline FakePart *fakeIn(std::istream &is, StatusCode &status) {
    FakePart part;
    if (!readCounted(is, part.text) || is.get() != ' ' || !readCounted(is, part.objectClass)) {
        status = QvLog::set_server_error(__FILE__, __LINE__);
        return nullptr;
    }
    return new FakePart(part);
}

inline const ProblemOidOps fakeOidOps = {
    [](const Oid &oid) { return reinterpret_cast<const FakePart &>(oid).text; },
    [](const char *dotted) {
        return reinterpret_cast<Oid *>(new FakePart{dotted, ""});
    },
    [](Oid *oid) noexcept { delete reinterpret_cast<FakePart *>(oid); },
};

template <typename T> const ProblemPartOps<T> &fakePartOps() {
    static const ProblemPartOps<T> ops = {
        [](const T &source) {
            return reinterpret_cast<T *>(fakeCopy(reinterpret_cast<const FakePart &>(source)));
        },
        [](T *object) noexcept { delete reinterpret_cast<FakePart *>(object); },
        [](const T &a, const T &b) {
            return reinterpret_cast<const FakePart &>(a).text ==
                   reinterpret_cast<const FakePart &>(b).text;
        },
        [](std::ostream &os, const T &object) {
            return fakeOut(os, reinterpret_cast<const FakePart &>(object));
        },
        [](std::istream &is, StatusCode &status) {
            return reinterpret_cast<T *>(fakeIn(is, status));
        },
    };
    return ops;
}

inline const ProblemInfoOps fakeInfoOps = {
    [](ValueObjectIdentification *&out, const Value &value, const Oid &objectClass) {
        const FakePart &v = reinterpret_cast<const FakePart &>(value);
        if (v.text == "bad")
            return StatusCode(DPA_E_ISO_ATT_INV_ATT_SYN);
        out = reinterpret_cast<ValueObjectIdentification *>(
            new FakePart{v.text, reinterpret_cast<const FakePart &>(objectClass).text});
        return StatusCode();
    },
    [](const Oid &type, const Value *value) -> Attribute * {
        std::string text = nameOfOid(reinterpret_cast<const FakePart &>(type).text);
        if (value != nullptr) {
            const FakePart &v = reinterpret_cast<const FakePart &>(*value);
            if (v.text == "bad")
                return nullptr;
            text += "=" + v.text;
        }
        return reinterpret_cast<Attribute *>(new FakePart{text, ""});
    },
    [](const ValueObjectIdentification &id, const Oid &objectClass) {
        return reinterpret_cast<const FakePart &>(id).objectClass ==
               reinterpret_cast<const FakePart &>(objectClass).text;
    },
};

// Inserts render an OID by name, an identification by its instance name, an attribute by the
// part of its text before ("AN") or after ("AV") the '='.
inline const InsertObjectOps fakeInsertOps = {
    [](const void *source) -> void * {
        return new FakePart(source ? fake(source) : FakePart{"placeholder", ""});
    },
    [](void *object) noexcept { delete static_cast<FakePart *>(object); },
    [](void *target, const void *object) { *static_cast<FakePart *>(target) = fake(object); },
    [](const void *object, int kind, const QvLocale &) {
        const std::string &text = fake(object).text;
        const std::size_t equals = text.find('=');
        switch (kind) {
        case Insert::KIND_OID_NAME:
            return Str(nameOfOid(text).c_str());
        case Insert::KIND_ATTR_NAME:
            return Str(text.substr(0, equals).c_str());
        case Insert::KIND_ATTR_VALUE:
            return Str(equals == std::string::npos ? "" : text.substr(equals + 1).c_str());
        default:
            return Str(text.c_str());
        }
    },
};

// Registers the stand-ins for the life of a test.
class FakePartsRegistered : public ::testing::Test {
  protected:
    void SetUp() override {
        ProblemRecord::setOidOps(&fakeOidOps);
        ProblemRecord::setObjectIdentificationOps(&fakePartOps<ValueObjectIdentification>());
        ProblemRecord::setAttributeOps(&fakePartOps<Attribute>());
        ProblemRecord::setProblemInfoOps(&fakeInfoOps);
        Insert::setObjectOps(InsertObjectType::OBJECT_IDENTIFIER, &fakeInsertOps);
        Insert::setObjectOps(InsertObjectType::OBJECT_IDENTIFICATION, &fakeInsertOps);
        Insert::setObjectOps(InsertObjectType::ATTRIBUTE, &fakeInsertOps);
    }
    void TearDown() override {
        ProblemRecord::setOidOps(nullptr);
        ProblemRecord::setObjectIdentificationOps(nullptr);
        ProblemRecord::setAttributeOps(nullptr);
        ProblemRecord::setProblemInfoOps(nullptr);
        Insert::setObjectOps(InsertObjectType::OBJECT_IDENTIFIER, nullptr);
        Insert::setObjectOps(InsertObjectType::OBJECT_IDENTIFICATION, nullptr);
        Insert::setObjectOps(InsertObjectType::ATTRIBUTE, nullptr);
    }

    // Stand-ins seen under the higher libraries' types.
    static const Oid &oid(const FakePart &part) { return as<Oid>(part); }
    static const ValueObjectIdentification &id(const FakePart &part) {
        return as<ValueObjectIdentification>(part);
    }
    static const Attribute &attribute(const FakePart &part) { return as<Attribute>(part); }
    static const Value &value(const FakePart &part) { return as<Value>(part); }
    static std::string partText(const void *object) {
        return object ? fake(object).text : std::string("(none)");
    }
};

} // namespace qv::test
