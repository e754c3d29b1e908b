/*
 * Turns a call into one line of text and back, with Format and Parse as mirror images. Format
 * writes the flags, the target, the member and the arguments, these through ArgText; Parse peels
 * the same pieces off in the same order and hands each argument to ReadArg. Both directions share
 * kVtNames for the type names and the "[type]@label" form for objects, so a change to one side
 * needs the matching change on the other. Labels picks out the objects an action refers to.
 */
#include "fuzz_action.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace fuzz {

// An action holds only the index, so inserting or reordering entries changes what text:<n> means
// in saved actions; a new text belongs at the end. Among the entries are bytes that are not valid
// UTF-8 and a text of 70000 characters, more than a 16-bit length can count.
const std::vector<std::string> kTexts = {
    "",
    "a",
    "hello, world",
    "%s%n%d%x%p",
    "2clicked()",
    "valueChanged(int)",
    "-2147483649",
    "\xff\xfe\x80",
    std::string(70000, 'x'),
    "a,b;c d\te\nf",
    "\xc3\xa9t\xc3\xa9 \xe2\x82\xac",
    ":/nothing.png",
    "http://example.com/p?q=1#f",
    "text/plain",
    "1",
    "fuzz-file.txt",
};

namespace {

struct VtName {
    VARTYPE vt;
    const char* name;
};
const VtName kVtNames[] = {{VT_INT, "int"}, {VT_I4, "i4"},   {VT_UINT, "uint"}, {VT_UI4, "ui4"},
                           {VT_I2, "i2"},   {VT_UI2, "ui2"}, {VT_UI1, "ui1"},   {VT_I8, "i8"},
                           {VT_UI8, "ui8"}, {VT_R4, "r4"},   {VT_R8, "r8"}};

// A type missing from kVtNames gives "?", which VtFrom refuses, so such an argument can be printed
// but not parsed back.
const char* VtText(VARTYPE vt)
{
    for (const VtName& n : kVtNames)
        if (n.vt == vt) return n.name;
    return "?";
}

bool VtFrom(const std::string& name, VARTYPE* vt)
{
    for (const VtName& n : kVtNames) {
        if (name == n.name) {
            *vt = n.vt;
            return true;
        }
    }
    return false;
}

bool Unsigned(VARTYPE vt) { return vt == VT_UINT || vt == VT_UI4 || vt == VT_UI2 || vt == VT_UI1 || vt == VT_UI8; }

// Unsigned values travel as the bits of a long long: i = -1 prints as 18446744073709551615, and
// strtoull in ReadNumber restores the same bits.
std::string Number(VARTYPE vt, long long i, double d)
{
    char text[64];
    if (vt == VT_R4 || vt == VT_R8) {
        // Spelled out by hand because printf may add a sign or a payload to a NaN.
        if (std::isnan(d)) return "nan";
        if (std::isinf(d)) return d > 0 ? "inf" : "-inf";
        // 17 significant digits are enough for strtod to restore exactly the same double.
        std::snprintf(text, sizeof text, "%.17g", d);
    } else if (Unsigned(vt)) {
        std::snprintf(text, sizeof text, "%llu", static_cast<unsigned long long>(i));
    } else {
        std::snprintf(text, sizeof text, "%lld", i);
    }
    return text;
}

bool ReadNumber(VARTYPE vt, const std::string& text, Arg* a)
{
    // With an empty text the end pointer would already stand on the terminator, and the test below
    // would accept it as a number.
    if (text.empty()) return false;
    char* end = nullptr;
    if (vt == VT_R4 || vt == VT_R8) {
        a->d = std::strtod(text.c_str(), &end);  // also "nan", "inf", "-inf"
    } else if (Unsigned(vt)) {
        a->i = static_cast<long long>(std::strtoull(text.c_str(), &end, 10));
    } else {
        a->i = std::strtoll(text.c_str(), &end, 10);
    }
    // The conversion stops at the first character it cannot use, so leftovers, as the x in "5x",
    // refuse the text.
    return end && !*end;
}

std::string ObjectText(const std::string& type, const std::string& label) { return "[" + type + "]@" + label; }

bool ReadObject(const std::string& text, std::string* type, std::string* label)
{
    // The shortest text that can pass is "[]@x", four characters: the type may be empty, the label
    // may not.
    if (text.size() < 4 || text[0] != '[') return false;
    const size_t close = text.find("]@");
    if (close == std::string::npos) return false;
    *type = text.substr(1, close - 1);
    *label = text.substr(close + 2);
    return !label->empty();
}

std::string ArgText(const Arg& a)
{
    switch (a.kind) {
    case Arg::Kind::Value: return std::string(VtText(a.vt)) + ":" + Number(a.vt, a.i, a.d);
    case Arg::Kind::Text: return "text:" + std::to_string(a.i);
    case Arg::Kind::Pointer: return "ptr:" + std::to_string(a.i);
    case Arg::Kind::Buffer: return "buf";
    case Arg::Kind::Object: return ObjectText(a.type, a.label);
    case Arg::Kind::Nothing: return "nothing";
    case Arg::Kind::Foreign: return "foreign@" + a.label;
    case Arg::Kind::ForeignPlain: return "foreign";
    case Arg::Kind::Ref: return std::string("&") + VtText(a.vt) + ":" + Number(a.vt, a.i, a.d);
    case Arg::Kind::NullRef: return std::string("&null:") + VtText(a.vt);
    case Arg::Kind::RefRef: return "&&";
    case Arg::Kind::Empty: return "empty";
    case Arg::Kind::Bstr: return "bstr:" + a.label;
    }
    return "empty";
}

// Resets *a first and may leave it half filled when it returns false. Fixed words and special
// prefixes are tested before the general "<type>:<number>" form, which would refuse them because
// VtFrom does not know their names.
bool ReadArg(const std::string& t, Arg* a)
{
    *a = Arg();
    const size_t colon = t.find(':');
    auto tail = [&] { return colon == std::string::npos ? std::string() : t.substr(colon + 1); };
    if (t == "buf") return a->kind = Arg::Kind::Buffer, true;
    if (t == "nothing") return a->kind = Arg::Kind::Nothing, true;
    if (t == "foreign") return a->kind = Arg::Kind::ForeignPlain, true;
    if (t == "&&") return a->kind = Arg::Kind::RefRef, true;
    if (t == "empty") return a->kind = Arg::Kind::Empty, true;
    if (t.rfind("bstr:", 0) == 0) return a->kind = Arg::Kind::Bstr, a->label = tail(), true;
    if (t.rfind("foreign@", 0) == 0) return a->kind = Arg::Kind::Foreign, a->label = t.substr(8), !a->label.empty();
    if (t[0] == '[') return a->kind = Arg::Kind::Object, ReadObject(t, &a->type, &a->label);
    if (t.rfind("text:", 0) == 0) {
        a->kind = Arg::Kind::Text;
        a->i = std::atoll(tail().c_str());
        // Refuses a number that is no index into kTexts.
        return a->i >= 0 && a->i < static_cast<long long>(kTexts.size());
    }
    if (t.rfind("ptr:", 0) == 0) return a->kind = Arg::Kind::Pointer, a->i = std::atoll(tail().c_str()), true;
    if (t.rfind("&null:", 0) == 0) return a->kind = Arg::Kind::NullRef, VtFrom(t.substr(6), &a->vt);
    const bool ref = t[0] == '&';
    if (colon == std::string::npos) return false;
    // For "&i4:5" the colon is at 3, so the name is the 2 characters from 1, "i4", and the tail is
    // "5".
    if (!VtFrom(t.substr(ref ? 1 : 0, colon - (ref ? 1 : 0)), &a->vt)) return false;
    a->kind = ref ? Arg::Kind::Ref : Arg::Kind::Value;
    return ReadNumber(a->vt, tail(), a);
}

}  // namespace

std::string Format(const Action& a)
{
    std::string out = a.host ? "host " : "";
    if (a.noExcep) out += "noexcep ";
    out += ObjectText(a.type, a.label) + "." + a.member + "(";
    for (size_t k = 0; k < a.args.size(); ++k) {
        if (k) out += ", ";
        out += ArgText(a.args[k]);
    }
    return out + ")";
}

// Writes *out only on success, so a caller's action survives a text that is refused.
bool Parse(const std::string& input, Action* out)
{
    std::string text = input;
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ')) text.pop_back();
    Action a;
    if (text.rfind("host ", 0) == 0) {
        a.host = true;
        text = text.substr(5);
    }
    // The flags are accepted only in the order Format writes them; "noexcep host " leaves a text
    // that does not begin with '[' and is refused.
    if (text.rfind("noexcep ", 0) == 0) {
        a.noExcep = true;
        text = text.substr(8);
    }
    const size_t close = text.find("]@");
    if (text.empty() || text[0] != '[' || close == std::string::npos) return false;
    // Searched from the "]@" on, so a dot inside the type name is not taken for the one before the
    // member.
    const size_t dot = text.find('.', close);
    const size_t open = text.find('(', dot == std::string::npos ? 0 : dot);
    if (dot == std::string::npos || open == std::string::npos || text.back() != ')') return false;
    if (!ReadObject(text.substr(0, dot), &a.type, &a.label)) return false;
    a.member = text.substr(dot + 1, open - dot - 1);
    const std::string inner = text.substr(open + 1, text.size() - open - 2);
    // Arguments are split at ", " outside the brackets of type names.
    int depth = 0;
    std::string cur;
    // Runs one step past the end, where a made-up comma closes the last argument. In "[A, B]@r1,
    // i4:5" the first comma is at depth 1 and stays in the name, the second ends "[A, B]@r1", and
    // the made-up one ends "i4:5". A comma without a blank after it stays part of its argument.
    for (size_t i = 0; i <= inner.size(); ++i) {
        const char c = i < inner.size() ? inner[i] : ',';
        if (c == '[') ++depth;
        if (c == ']') --depth;
        if (c == ',' && depth == 0 && (i == inner.size() || (i + 1 < inner.size() && inner[i + 1] == ' '))) {
            if (!cur.empty()) {
                Arg arg;
                if (!ReadArg(cur, &arg)) return false;
                a.args.push_back(arg);
            }
            cur.clear();
            ++i;  // the blank
            continue;
        }
        cur += c;
    }
    *out = a;
    return true;
}

// The target's label comes first, then those of the arguments in call order; a label used twice is
// listed twice.
std::vector<std::string> Labels(const Action& a)
{
    std::vector<std::string> out;
    if (a.label != "null") out.push_back(a.label);
    for (const Arg& arg : a.args) {
        if ((arg.kind == Arg::Kind::Object || arg.kind == Arg::Kind::Foreign) && arg.label != "null")
            out.push_back(arg.label);
    }
    return out;
}

}  // namespace fuzz
