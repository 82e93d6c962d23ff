#pragma once

#include <string>

/// A schema file with the given types.
inline std::string schemaFile(const std::string& types)
{
    return "<xs:schema xmlns:xs='http://www.w3.org/2001/XMLSchema' xmlns:vxo='urn:zel:objects' "
           "xmlns:vxs='urn:zel:schema'>" +
           types + "</xs:schema>";
}

/// A class with a name field and the given further attributes and elements.
inline std::string schemaClass(const std::string& name, const std::string& attributes, const std::string& elements = "")
{
    return "<xs:complexType name='" + name + "' " + attributes +
           "><xs:complexContent><xs:extension base='vxo:tavel_mark_object'><xs:sequence>" + elements +
           "</xs:sequence></xs:extension></xs:complexContent></xs:complexType>";
}
