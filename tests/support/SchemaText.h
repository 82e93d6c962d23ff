#pragma once

#include <string>

/// A schema file with the given types.
inline std::string schemaOf(const std::string& types)
{
    return "<xs:schema xmlns:xs='http://www.w3.org/2001/XMLSchema' xmlns:vxo='urn:zel:objects' "
           "xmlns:vxs='urn:zel:schema'>" +
           types + "</xs:schema>";
}

inline std::string classOf(const std::string& name, const std::string& base = "tavel_mark_object",
                           const std::string& fields = "", const std::string& attributes = "")
{
    return "<xs:complexType name='" + name + "' " + attributes + "><xs:complexContent><xs:extension base='vxo:" + base +
           "'><xs:sequence>" + fields + "</xs:sequence></xs:extension></xs:complexContent></xs:complexType>";
}

inline std::string fieldOf(const std::string& name, const std::string& type,
                           const std::string& attributes = "nillable='true'")
{
    return "<xs:element name='" + name + "' type='vxo:" + type + "' " + attributes + "/>";
}
