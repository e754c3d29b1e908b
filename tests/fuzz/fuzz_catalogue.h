// What the fuzzer calls: every type name of the factory with the levels of
// its exposer, and every member of every level with its parameters. Names,
// DISPIDs and automation types come from each level's ITypeInfo, as a host
// reads them; which Qt class an object parameter wants and which integers
// are enumerations come from the type library's data (fuzz_data.inc).
#pragma once

#include <windows.h>
#include <oaidl.h>

#include <map>
#include <set>
#include <string>
#include <vector>

namespace fuzz {

// How a script parameter is typed: the automation type ("VT_INT",
// "PTR(VT_I4)") and what the Qt signature says of it (fuzz_data.py).
struct Param {
    std::string vt;
    char hint = '?';     // n b e c r t p o F O ?
    std::string cls;     // hint 'o': the wrapper class wanted
};

struct Member {
    std::string name;
    std::string cls;     // the wrapper class (interface Iwrp_<cls>) that has it
    DISPID id = 0;
    std::vector<Param> params;
    char result = '?';   // c copy, p pointer, s scalar, r raw pointer, - none
    bool enumeration = false;  // some parameter is an enumeration or flag value
};

struct TypeEntry {
    std::string name;              // the factory's type name
    std::u16string wide;
    std::string cls;               // its own wrapper class
    int wrapperIndex = -1;
    std::vector<std::string> levels;  // wrapper classes, root base first
    bool qobject = false;          // its class derives from QObject (Qt's meta-object says)
};

class Catalogue
{
public:
    // Built once per process, from exposers over null made by type name.
    static const Catalogue& Get();

    std::vector<TypeEntry> types;
    std::vector<Member> members;
    std::map<std::string, int> typeByName;
    std::map<std::string, int> typeByClass;          // the type whose own class it is
    std::map<std::string, int> memberByName;
    std::map<std::string, std::vector<int>> membersOfClass;
    // Types whose levels include the class (the class's own type first).
    std::map<std::string, std::vector<int>> typesWithLevel;

    const TypeEntry* Type(const std::string& name) const;
    const Member* Find(const std::string& name) const;
};

// The automation type of a TYPEDESC as the type library's data spells it.
std::string TypeText(const TYPEDESC& t);

}  // namespace fuzz
