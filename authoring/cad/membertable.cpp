/*
 * Derives signatures and introspection text from the rows of DataInterfaceMembers. memberParams
 * parses a row's parameter text afresh at each call, and the signature and XML functions build on
 * it, so their argument order agrees.
 */
#include "authoring/cad/membertable.h"

#include <cassert>

namespace orv::cad {

std::vector<MemberParam> memberParams(const MemberRow& row)
{
    std::vector<MemberParam> out;
    std::string_view rest = row.params;
    while (!rest.empty()) {
        const std::size_t comma = rest.find(", ");
        // After the last item comma is npos, and substr then takes all that is left.
        std::string_view item = rest.substr(0, comma);
        rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 2);
        MemberParam p;
        p.inOut = !item.empty() && item.front() == '&';
        if (p.inOut)
            item.remove_prefix(1);
        const std::size_t blank = item.find(' ');
        // The type must be a single character right after the only blank: in "Red n" the blank is
        // at 3 and 3 + 2 is the length 5.
        assert(blank != std::string_view::npos && blank + 2 == item.size());
        p.name = std::string(item.substr(0, blank));
        p.type = item.back();
        out.push_back(std::move(p));
    }
    return out;
}

const MemberRow* findMember(std::string_view name)
{
    for (const MemberRow& row : DataInterfaceMembers) {
        if (name == row.name)
            return &row;
    }
    return nullptr;
}

std::string inSignature(const MemberRow& row)
{
    std::string sig;
    for (const MemberParam& p : memberParams(row))
        sig += p.type;
    return sig;
}

std::string outSignature(const MemberRow& row)
{
    // An empty result adds nothing. GetColourPart starts with "n" and its four in-out arguments
    // make it "nnnnd".
    std::string sig = row.result;
    for (const MemberParam& p : memberParams(row)) {
        if (p.inOut)
            sig += p.type;
    }
    return sig;
}

std::string interfaceIntrospection(std::string_view interfaceName)
{
    std::string xml = "  <interface name=\"" + std::string(interfaceName) + "\">\n";
    for (const MemberRow& row : DataInterfaceMembers) {
        xml += "    <method name=\"" + std::string(row.name) + "\">\n";
        const std::vector<MemberParam> params = memberParams(row);
        for (const MemberParam& p : params)
            xml += "      <arg name=\"" + p.name + "\" type=\"" + p.type + "\" direction=\"in\"/>\n";
        if (*row.result)
            xml += "      <arg name=\"result\" type=\"" + std::string(row.result) + "\" direction=\"out\"/>\n";
        // In-out arguments are listed a second time, after the result, to match outSignature.
        for (const MemberParam& p : params) {
            if (p.inOut)
                xml += "      <arg name=\"" + p.name + "\" type=\"" + p.type + "\" direction=\"out\"/>\n";
        }
        xml += "    </method>\n";
    }
    xml += "  </interface>\n";
    return xml;
}

}  // namespace orv::cad
