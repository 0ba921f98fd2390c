// A helper program of the OID tests: it links the OID dictionary, so that the dictionary is
// loaded (or fails to load) while the program starts, under the environment the test gives
// it. Its arguments are commands whose results it prints on standard output, one line each:
//   show DOTTED...            kind, cardinality, flags and the lists of each OID
//   text LOCALE DOTTED...     the text set serving LOCALE, then name|synonym|descriptor|aliases
//   find KIND LOCALE TEXT     the OID that TEXT names ("none") and the candidates
//   kinds                     the number of nodes of each kind list
//   values DOTTED             the value list of the OID (getValueList)
//   vcassoc VC [DOTTED...]    the values of the value class, restricted by the OIDs given
//   ocassoc OC [DOTTED...]    the attributes of the object class, restricted by the OIDs given
//   enum OC                   the enumeration of the object class's attributes
//   message DOTTED            the number of the message that the OID's descriptor names
//   default                   the dotted text of a default-constructed handle
// LOCALE is a locale name or NULL (no particular locale).

#include "common/Message.h"
#include "oid/Oid.h"
#include "oid/OidProfile.h"
#include "oid/tOidDatabase.h"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

using namespace qv;

QvLocale localeOf(const char *name) {
    if (std::string(name) == "NULL")
        return LOCALE_NULL;
    StatusCode status;
    return QvLocale(status, Str(name));
}

std::string list(const std::vector<OidData_t *> &nodes) {
    std::string out;
    for (const OidData_t *n : nodes)
        out += (out.empty() ? "" : ",") + std::string(n->text.ptr());
    return out.empty() ? "-" : out;
}

void show(const char *dotted) {
    const Oid oid(dotted);
    if (!oid.isValid()) {
        std::printf("%s unknown\n", dotted);
        return;
    }
    const OidData_t *n = oid.getOidData();
    std::printf("%s kind=%d card=%d flags=0x%x syntax=%s oc=%s vc=%s ext=%s\n", dotted, n->type(),
                n->cardinality(), n->flags, n->syntax->text.ptr(), list(n->objectClasses).c_str(),
                list(n->valueClasses).c_str(), list(n->extensions).c_str());
}

void text(const QvLocale &locale, const char *dotted) {
    tOidDatabase::tOidTable_t table = tOidDatabase::TOID_PRIMARY;
    starttOidDatabase(locale, table);
    const Oid oid(dotted);
    StatusCode status;
    SimpleList<Str> aliases;
    oid.getSynonymList(aliases, locale);
    std::string joined;
    while (const Str *alias = aliases.getNext())
        joined += (joined.empty() ? "" : ",") + std::string(alias->ptr());
    std::printf("%d %s|%s|%s|%s\n", table, oid.getName(status, locale).ptr(),
                oid.getSynonym(status, locale).ptr(), oid.getDescriptor(status, locale).ptr(),
                joined.c_str());
}

void find(int kind, const QvLocale &locale, const char *text) {
    SimpleList<Oid> candidates;
    StatusCode status;
    const Oid oid(status, Str(text), candidates, OidContext(static_cast<oid_type_t>(kind)), locale);
    std::printf("%s\n", oid.isValid() ? oid.getDottedText().ptr() : "none");
    candidates.reset();
    while (const Oid *candidate = candidates.getNext())
        std::printf("candidate %s\n", candidate->getDottedText().ptr());
}

void print(const char *label, SimpleList<Oid> &oids) {
    std::printf("%s", label);
    oids.reset();
    while (const Oid *oid = oids.getNext())
        std::printf(" %s", oid->getDottedText().ptr());
    std::printf("\n");
}

// The OIDs named by the arguments after I that look dotted; I is left on the last one.
SimpleList<Oid> dottedArguments(int &i, int argc, char **argv) {
    SimpleList<Oid> oids;
    while (i + 1 < argc && std::string(argv[i + 1]).find('.') != std::string::npos)
        oids.insert(Oid(argv[++i]));
    return oids;
}

} // namespace

int main(int argc, char **argv) {
    OidInitialize::init();
    std::printf("loaded\n");
    for (int i = 1; i < argc; ++i) {
        const std::string command = argv[i];
        if (command == "show") {
            while (i + 1 < argc && std::string(argv[i + 1]).find('.') != std::string::npos)
                show(argv[++i]);
        } else if (command == "text" && i + 1 < argc) {
            const QvLocale locale = localeOf(argv[++i]);
            while (i + 1 < argc && std::string(argv[i + 1]).find('.') != std::string::npos)
                text(locale, argv[++i]);
        } else if (command == "find" && i + 3 < argc) {
            const int kind = std::atoi(argv[i + 1]);
            find(kind, localeOf(argv[i + 2]), argv[i + 3]);
            i += 3;
        } else if (command == "kinds") {
            OidProfile profile;
            for (int k = 0; k < OidProfile::KIND_COUNT; ++k)
                std::printf("%s%d", k ? " " : "", profile.count(k));
            std::printf("\n");
        } else if (command == "values" && i + 1 < argc) {
            SimpleList<Oid> out;
            Oid(argv[++i]).getValueList(out);
            print("values", out);
        } else if ((command == "vcassoc" || command == "ocassoc") && i + 1 < argc) {
            const Oid target(argv[++i]);
            SimpleList<Oid> restrict = dottedArguments(i, argc, argv);
            SimpleList<Oid> out;
            if (command == "vcassoc")
                target.getVCAssociatedOids(out, &restrict);
            else
                Oid::getOCAssociatedOids(out, &target,
                                         restrict.getNumElems() ? &restrict : nullptr);
            print(command.c_str(), out);
        } else if (command == "enum" && i + 1 < argc) {
            const Oid oc(argv[++i]);
            StatusCode status;
            void *handle = oc.findStart(status);
            SimpleList<Oid> out;
            for (Oid a = oc.findNext(status, handle); a.isValid(); a = oc.findNext(status, handle))
                out.insert(a);
            oc.findEnd(handle);
            print("enum", out);
        } else if (command == "default") {
            std::printf("default %s\n", Oid().getDottedText().ptr());
        } else if (command == "message" && i + 1 < argc) {
            const Message message(Oid(argv[++i]), nullptr);
            std::printf("message %lu\n", message.getNumber());
        } else {
            std::fprintf(stderr, "unknown command %s\n", argv[i]);
            return 2;
        }
    }
    return 0;
}
