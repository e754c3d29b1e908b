// One call as text, so that every call can be logged, replayed, minimised and
// kept in the table of known faults:
//
//   [host ][noexcep ]<target>.<member>(<arg>, <arg>, ...)
//
// host: called from a host thread; noexcep: without an EXCEPINFO (a failure's
//   words stay in the thread's error information, for nobody);
// target: [<type name>]@<label>, an exposer of that type over the object
//   labelled (a scene object such as QTableWidget#1, a result r<call>, or
//   null for a null instance); +<label> is a new copy of a value for this call;
// args, by how they travel:
//   int:5 i4:-1 uint:7 ui4:7 i2:1 ui2:1 ui1:65 i8:3 ui8:3 r4:nan r8:-inf
//                      a value of that automation type
//   text:<n>           the address of the n-th fixed text (see kTexts)
//   ptr:0              a null address
//   buf                the address of a zeroed scratch buffer
//   [<type>]@<label>   an exposer argument; nothing: a null IDispatch
//   foreign@<label>    the host's own IkvInstanceProxy over the object
//   foreign            the host's IDispatch that is no exposer
//   &i4:5 &int:0 ...   a by-reference variable of that type and value
//   &null:i4           a by-reference argument with a null address
//   &&                 the address of a zeroed pointer slot
//   empty, bstr:text   a VARIANT of another type than the parameter's
#pragma once

#include <windows.h>

#include <string>
#include <vector>

namespace fuzz {

// The fixed texts a text argument points at.
extern const std::vector<std::string> kTexts;

struct Arg {
    enum class Kind { Value, Text, Pointer, Buffer, Object, Nothing, Foreign, ForeignPlain, Ref, NullRef, RefRef, Empty, Bstr };
    Kind kind = Kind::Empty;
    VARTYPE vt = VT_EMPTY;   // Value, Ref, NullRef: the automation type
    long long i = 0;         // integers (unsigned ones as their bits); Text: the text's number
    double d = 0;            // reals
    std::string type;        // Object: the exposer's type name
    std::string label;       // Object, Foreign: the object
};

struct Action {
    bool host = false;       // called from a host thread
    bool noExcep = false;    // called without an EXCEPINFO
    std::string type;        // target exposer's type name
    std::string label;       // target object ("null": none)
    std::string member;
    std::vector<Arg> args;
};

std::string Format(const Action& a);
// False when the text is no action.
bool Parse(const std::string& text, Action* out);

// The labels an action refers to (target and object arguments).
std::vector<std::string> Labels(const Action& a);

}  // namespace fuzz
