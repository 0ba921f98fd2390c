/*
 * Builds and queries the flat type table of an ASN.1 module. The notation helpers produce TypeExpr
 * trees, and ModuleBuilder records them by name, with the PDU names first in number order. build()
 * first lays out a placeholder for every name, then Interner fills each one and appends inline
 * types under path names. Checker then resolves tagging, computes the tags each type can start
 * with, and reports tag clashes and malformed constraints. Every stage appends to one error
 * string, and any message makes build return nothing.
 */
#include "platform/asn1/Module.h"

#include "platform/asn1/BerSupport.h"

#include <algorithm>
#include <functional>
#include <set>
#include <utility>

namespace qv::asn1 {

// Linear scan in declaration order; the first component with the name wins.
int TypeDef::componentIndex(std::string_view componentName) const {
    for (std::size_t i = 0; i < components.size(); ++i) {
        if (components[i].name == componentName) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

// Slot 0 is reserved, so PDU n is types_[n] directly. With pduCount_ 3, the numbers 0 and 4 give
// null and 1 to 3 give types_[1] to types_[3].
const TypeDef *Module::pdu(int pdu) const {
    if (pdu < 1 || pdu > pduCount_) {
        return nullptr;
    }
    return &types_[static_cast<std::size_t>(pdu)];
}

const char *Module::pduName(int pdu) const {
    const TypeDef *t = this->pdu(pdu);
    return t != nullptr ? t->name.c_str() : nullptr;
}

// A PDU that was named but never defined keeps its placeholder's Kind::Undefined, as does one
// defined with undefinedType(), so both give false.
bool Module::isDefined(int pdu) const {
    const TypeDef *t = this->pdu(pdu);
    return t != nullptr && t->kind != Kind::Undefined;
}

// The transparent comparator lets a string_view be looked up without building a std::string.
int Module::find(std::string_view name) const {
    auto it = names_.find(name);
    return it == names_.end() ? -1 : it->second;
}

// Gives -1 both for a PDU number out of range and for an unknown component, so callers cannot tell
// the two apart.
int Module::componentIndex(int pdu, std::string_view componentName) const {
    const TypeDef *t = this->pdu(pdu);
    return t != nullptr ? t->componentIndex(componentName) : -1;
}

namespace notation {

namespace {

TypeExpr simple(Kind kind) {
    TypeExpr e;
    e.kind = kind;
    return e;
}

TypeExpr sized(Kind kind, Ranges size) {
    TypeExpr e;
    e.kind = kind;
    e.size = std::move(size);
    return e;
}

TypeExpr structured(Kind kind, std::vector<Field> fields) {
    TypeExpr e;
    e.kind = kind;
    e.fields = std::move(fields);
    return e;
}

TypeExpr collection(Kind kind, TypeExpr element, Ranges size) {
    TypeExpr e;
    e.kind = kind;
    e.element.push_back(std::move(element));
    e.size = std::move(size);
    return e;
}

} // namespace

TypeExpr boolean() { return simple(Kind::Boolean); }

TypeExpr integer(Ranges values) {
    TypeExpr e = simple(Kind::Integer);
    e.values = std::move(values);
    return e;
}

// Each enumerator also becomes a one-point range in values: {a,3},{b,5} gives values
// {3..3},{5..5}. Repeated values are kept here and reported by the Checker.
TypeExpr enumerated(std::vector<Enumerator> enumerators) {
    TypeExpr e = simple(Kind::Enumerated);
    for (const Enumerator &item : enumerators) {
        e.values.push_back({item.value, item.value});
    }
    e.enumerators = std::move(enumerators);
    return e;
}

TypeExpr real() { return simple(Kind::Real); }
TypeExpr null() { return simple(Kind::Null); }
TypeExpr octetString(Ranges size) { return sized(Kind::OctetString, std::move(size)); }
TypeExpr visibleString(Ranges size) { return sized(Kind::VisibleString, std::move(size)); }
TypeExpr printableString(Ranges size) { return sized(Kind::PrintableString, std::move(size)); }
TypeExpr teletexString(Ranges size) { return sized(Kind::TeletexString, std::move(size)); }
TypeExpr generalizedTime() { return simple(Kind::GeneralizedTime); }
TypeExpr objectIdentifier() { return simple(Kind::ObjectIdentifier); }
TypeExpr openType() { return simple(Kind::Open); }

TypeExpr sequence(std::vector<Field> fields) {
    return structured(Kind::Sequence, std::move(fields));
}

TypeExpr set(std::vector<Field> fields) { return structured(Kind::Set, std::move(fields)); }

TypeExpr choice(std::vector<Field> alternatives) {
    return structured(Kind::Choice, std::move(alternatives));
}

TypeExpr sequenceOf(TypeExpr element, Ranges size) {
    return collection(Kind::SequenceOf, std::move(element), std::move(size));
}

TypeExpr setOf(TypeExpr element, Ranges size) {
    return collection(Kind::SetOf, std::move(element), std::move(size));
}

// Only the name is set and the kind stays Undefined; the Interner resolves the name against the
// module's names when the table is built.
TypeExpr ref(std::string name) {
    TypeExpr e;
    e.reference = std::move(name);
    return e;
}

TypeExpr undefinedType() { return simple(Kind::Undefined); }

} // namespace notation

// Entry i holds PDU number i + 1 with no type yet, so define() later fills it by name. If a name
// repeats, byName_ keeps its first index, and build reports the repeated name.
ModuleBuilder::ModuleBuilder(std::vector<std::string> pduNames) : pduNames_(std::move(pduNames)) {
    for (std::size_t i = 0; i < pduNames_.size(); ++i) {
        definitions_.push_back({pduNames_[i], std::nullopt, static_cast<int>(i + 1)});
        byName_.emplace(pduNames_[i], i);
    }
}

// An unknown name is appended as a type without PDU number. A known name without a body (a PDU or
// a declared name) receives the body. A known name that already has a body adds a duplicate
// marker.
void ModuleBuilder::define(std::string_view name, TypeExpr type) {
    auto it = byName_.find(name);
    if (it == byName_.end()) {
        definitions_.push_back({std::string(name), std::move(type), 0});
        byName_.emplace(std::string(name), definitions_.size() - 1);
        return;
    }
    Definition &d = definitions_[it->second];
    if (d.type.has_value()) {
        // A second definition is a table fault; keep a marker so that build() reports it.
        definitions_.push_back({"#duplicate " + d.name, std::nullopt, -1});
        return;
    }
    d.type = std::move(type);
}

// Does nothing for a name that is already known; a later define() fills the declared entry.
void ModuleBuilder::declare(std::string_view name) {
    if (byName_.find(name) == byName_.end()) {
        definitions_.push_back({std::string(name), std::nullopt, 0});
        byName_.emplace(std::string(name), definitions_.size() - 1);
    }
}

namespace {

// Turns the expressions into the flat type table of a Module.
class Interner {
  public:
    // Holds references into the Module under construction, so the types and names it adds land
    // directly in the module.
    Interner(std::vector<TypeDef> &types, std::map<std::string, int, std::less<>> &names,
             std::string &error)
        : types_(types), names_(names), error_(error) {}

    // Writes the definition of `expr` into types_[index].
    void fill(int index, const TypeExpr &expr, const std::string &name) {
        // convert() may push_back onto types_ and reallocate it, so the TypeDef is built in a
        // local and stored by index only afterwards.
        TypeDef t = convert(expr, name);
        types_[static_cast<std::size_t>(index)] = std::move(t);
    }

  private:
    std::vector<TypeDef> &types_;
    std::map<std::string, int, std::less<>> &names_;
    std::string &error_;

    // Named types already have placeholders, so a reference resolves whatever the definition
    // order. An unknown reference is reported and gives index 0, the reserved entry, so later
    // passes can still index with it.
    int intern(const TypeExpr &expr, const std::string &path) {
        if (!expr.reference.empty()) {
            auto it = names_.find(expr.reference);
            if (it == names_.end()) {
                error_ += path + ": reference to unknown type " + expr.reference + "\n";
                return 0;
            }
            return it->second;
        }
        TypeDef t = convert(expr, path);
        types_.push_back(std::move(t));
        int index = static_cast<int>(types_.size() - 1);
        // Inner types are found by their path ("FilterItem.substrings").
        names_.emplace(path, index);
        return index;
    }

    // Fields recurse through intern() under the path "Name.field", and an element under "Name[]";
    // for example, "Attribute.attribute-values[]". A definition that is itself a reference, as in
    // define("A", ref("B")), is reported, because a type must be given by its structure.
    TypeDef convert(const TypeExpr &expr, const std::string &name) {
        TypeDef t;
        t.name = name;
        t.kind = expr.kind;
        t.size = expr.size;
        t.values = expr.values;
        t.enumerators = expr.enumerators;
        if (!expr.reference.empty()) {
            error_ += name + ": a type is defined by its structure, not as a reference to " +
                      expr.reference + "\n";
            return t;
        }
        for (const Field &field : expr.fields) {
            ComponentDef c;
            c.name = field.name;
            c.tagging = field.tag.tagging;
            // The tag class is always Context; the tag is only read when tagging is not None.
            c.tag = {TagClass::Context, field.tag.number};
            c.presence = field.presence;
            c.type = intern(field.type, name + "." + field.name);
            t.components.push_back(std::move(c));
        }
        if (!expr.element.empty()) {
            t.element = intern(expr.element.front(), name + "[]");
        }
        return t;
    }
};

class Checker {
  public:
    Checker(std::vector<TypeDef> &types, std::string &error) : types_(types), error_(error) {}

    // Tagging is resolved for every type first, then first tags are computed for all of them, and
    // only then are the types checked. The checks call componentTags, which relies on the finished
    // first tags.
    void run() {
        for (TypeDef &t : types_) {
            resolveTagging(t);
        }
        // Marks progress for the recursive first-tag computation; see the field's comment for the
        // meaning of the values.
        state_.assign(types_.size(), 0);
        for (std::size_t i = 0; i < types_.size(); ++i) {
            computeFirstTags(static_cast<int>(i));
        }
        for (const TypeDef &t : types_) {
            checkType(t);
        }
    }

  private:
    std::vector<TypeDef> &types_;
    std::string &error_;
    std::vector<int> state_; // 0 = not done, 1 = in progress, 2 = done

    // A bare tag becomes explicit on a CHOICE, an open type or an undefined type. On any other
    // kind it is reported and treated as implicit so the later checks still run. IMPLICIT on a
    // CHOICE or open type is reported and forced to explicit.
    void resolveTagging(TypeDef &t) {
        for (ComponentDef &c : t.components) {
            Kind kind = types_[static_cast<std::size_t>(c.type)].kind;
            bool choiceLike = kind == Kind::Choice || kind == Kind::Open;
            if (c.tagging == Tagging::Bare) {
                if (choiceLike || kind == Kind::Undefined) {
                    c.tagging = Tagging::Explicit;
                } else {
                    error_ += t.name + "." + c.name +
                              ": a bare tag is only written on a CHOICE or an open type\n";
                    c.tagging = Tagging::Implicit;
                }
            } else if (c.tagging == Tagging::Implicit && choiceLike) {
                error_ += t.name + "." + c.name + ": IMPLICIT on a CHOICE or an open type\n";
                c.tagging = Tagging::Explicit;
            }
        }
    }

    // A memoised depth-first walk in which only a CHOICE recurses into its components. Meeting an
    // entry still in progress means a chain of untagged alternatives leads back to itself, for
    // example A ::= CHOICE { b B } with B ::= CHOICE { a A }. An undefined type gets no tags and
    // anyTag stays false, so it never clashes.
    void computeFirstTags(int index) {
        TypeDef &t = types_[static_cast<std::size_t>(index)];
        if (state_[static_cast<std::size_t>(index)] == 2) {
            return;
        }
        if (state_[static_cast<std::size_t>(index)] == 1) {
            error_ += t.name + ": an untagged CHOICE contains itself untagged\n";
            return;
        }
        state_[static_cast<std::size_t>(index)] = 1;
        if (t.kind == Kind::Choice) {
            for (const ComponentDef &c : t.components) {
                bool any = false;
                std::vector<Tag> tags = componentTags(c, any);
                // An untagged open-type alternative, even when nested, makes the whole CHOICE
                // accept any tag.
                t.anyTag = t.anyTag || any;
                t.firstTags.insert(t.firstTags.end(), tags.begin(), tags.end());
            }
        } else if (t.kind == Kind::Open) {
            t.anyTag = true;
        } else if (t.kind != Kind::Undefined) {
            t.firstTags.push_back({TagClass::Universal, detail::universalTag(t.kind)});
        }
        state_[static_cast<std::size_t>(index)] = 2;
    }

    // A tagged component is recognised by its own context tag alone, whatever its tagging mode. An
    // untagged one inherits its type's first tags, which are computed on demand.
    std::vector<Tag> componentTags(const ComponentDef &c, bool &any) {
        any = false;
        if (c.tagging != Tagging::None) {
            return {c.tag};
        }
        computeFirstTags(c.type);
        const TypeDef &t = types_[static_cast<std::size_t>(c.type)];
        any = t.anyTag;
        return t.firstTags;
    }

    // An any-tag side clashes with another side that is also any-tag or has at least one tag. An
    // open type next to an undefined type, which is empty and not any-tag, therefore does not
    // clash; otherwise any shared tag is a clash.
    static bool overlaps(const std::vector<Tag> &a, bool anyA, const std::vector<Tag> &b,
                         bool anyB) {
        if ((anyA && (anyB || !b.empty())) || (anyB && !a.empty())) {
            return true;
        }
        for (const Tag &x : a) {
            if (std::find(b.begin(), b.end(), x) != b.end()) {
                return true;
            }
        }
        return false;
    }

    // Every pair is compared once, so each clashing pair is reported once.
    void checkDistinct(const TypeDef &t) {
        std::vector<std::vector<Tag>> tags;
        std::vector<bool> any;
        for (const ComponentDef &c : t.components) {
            bool a = false;
            tags.push_back(componentTags(c, a));
            any.push_back(a);
        }
        for (std::size_t i = 0; i < tags.size(); ++i) {
            for (std::size_t j = i + 1; j < tags.size(); ++j) {
                if (overlaps(tags[i], any[i], tags[j], any[j])) {
                    error_ += t.name + ": " + t.components[i].name + " and " +
                              t.components[j].name + " cannot be told apart by their tags\n";
                }
            }
        }
    }

    // With a OPTIONAL, b OPTIONAL, c mandatory, d, component a is compared with b and c but not d,
    // because c must be present before d.
    void checkSequence(const TypeDef &t) {
        // An absent OPTIONAL or DEFAULT component must be told from the components that can
        // follow it up to the next mandatory one.
        for (std::size_t i = 0; i < t.components.size(); ++i) {
            if (t.components[i].presence == Presence::Mandatory) {
                continue;
            }
            bool anyI = false;
            std::vector<Tag> tagsI = componentTags(t.components[i], anyI);
            for (std::size_t j = i + 1; j < t.components.size(); ++j) {
                bool anyJ = false;
                std::vector<Tag> tagsJ = componentTags(t.components[j], anyJ);
                if (overlaps(tagsI, anyI, tagsJ, anyJ)) {
                    error_ += t.name + ": " + t.components[i].name + " and " +
                              t.components[j].name + " cannot be told apart by their tags\n";
                }
                if (t.components[j].presence == Presence::Mandatory) {
                    break;
                }
            }
        }
    }

    // Sizes must also be non-negative. An empty list has nothing to check and is accepted.
    void checkRanges(const TypeDef &t, const Ranges &ranges, bool sizes) {
        for (const Range &r : ranges) {
            if (r.lo > r.hi || (sizes && r.lo < 0)) {
                error_ += t.name + ": malformed constraint (" + std::to_string(r.lo) + ".." +
                          std::to_string(r.hi) + ")\n";
            }
        }
    }

    // An empty CHOICE is reported, and checkDistinct then finds no pairs. Constraints are checked
    // for every kind, whatever switch case was taken.
    void checkType(const TypeDef &t) {
        switch (t.kind) {
        case Kind::Choice:
            if (t.components.empty()) {
                error_ += t.name + ": a CHOICE without alternatives\n";
            }
            checkDistinct(t);
            break;
        case Kind::Set:
            checkDistinct(t);
            break;
        case Kind::Sequence:
            checkSequence(t);
            break;
        case Kind::Enumerated: {
            std::set<std::int64_t> seen;
            for (const Enumerator &e : t.enumerators) {
                if (!seen.insert(e.value).second) {
                    error_ +=
                        t.name + ": enumerator value " + std::to_string(e.value) + " given twice\n";
                }
            }
            if (t.enumerators.empty()) {
                error_ += t.name + ": an ENUMERATED without enumerators\n";
            }
            break;
        }
        default:
            break;
        }
        checkRanges(t, t.size, true);
        checkRanges(t, t.values, false);
    }
};

} // namespace

// The error string is cleared first, so an empty string at the end means no stage reported a
// fault.
std::optional<Module> ModuleBuilder::build(std::string &error) {
    error.clear();
    Module module;
    module.pduCount_ = static_cast<int>(pduNames_.size());
    // Index 0 is never used, so that PDU n is type n.
    module.types_.resize(1);
    module.types_[0].name = "(none)";
    for (const Definition &d : definitions_) {
        // Duplicate markers carry pdu -1; stripping the prefix recovers the name. Markers add no
        // type, so they do not shift the indices of later entries.
        if (d.pdu < 0) {
            error += d.name.substr(std::string("#duplicate ").size()) + ": defined twice\n";
            continue;
        }
        int index = static_cast<int>(module.types_.size());
        // Checks the invariant that PDU n lands at type n, which Module::pdu relies on.
        if (d.pdu != 0 && d.pdu != index) {
            error += d.name + ": PDU table out of order\n";
        }
        // Every name gets a slot before any body is converted, so references can point at any of
        // them. A declared or PDU name that is never defined stays Kind::Undefined.
        TypeDef placeholder;
        placeholder.name = d.name;
        module.types_.push_back(std::move(placeholder));
        if (!module.names_.emplace(d.name, index).second) {
            error += d.name + ": named twice\n";
        }
    }
    Interner interner(module.types_, module.names_, error);
    for (const Definition &d : definitions_) {
        // Markers and bodiless names are skipped, and their placeholders stay undefined.
        if (d.pdu < 0 || !d.type.has_value()) {
            continue;
        }
        // Looks up the slot by name, so a repeated name fills its first index.
        interner.fill(module.names_.find(d.name)->second, *d.type, d.name);
    }
    // Runs over every type, including the inline types that the Interner appended after the named
    // ones.
    Checker(module.types_, error).run();
    if (!error.empty()) {
        return std::nullopt;
    }
    return module;
}

} // namespace qv::asn1
