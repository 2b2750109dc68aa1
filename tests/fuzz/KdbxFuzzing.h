#pragma once

#include "KdbxFormat.h"

#include <string>

// The three parts of a KeePass file read from outside bytes: the outer
// header, the KDF's variant dictionary and the XML. Each outcome is either a
// success without a message or a problem with one; an XML that reads is
// written again and reads the same.
namespace KdbxFuzzing {

inline bool Classified(const Kdbx::Format::Fault& fault)
{
    return fault.What == Kdbx::Problem::None ? fault.Message.empty() : !fault.Message.empty();
}

inline Kdbx::Format::Fault Header(const std::string& bytes)
{
    Kdbx::Format::OuterHeader header;
    Kdbx::Format::Fault fault = Kdbx::Format::ParseOuterHeader(bytes, Kdbx::Limits(), header);
    if (!fault && (header.Size > bytes.size() || header.Size < 12)) {
        fault = {Kdbx::Problem::Damaged, ""};  // unclassified: the check fails
    }
    return fault;
}

inline Kdbx::Format::Fault Dictionary(const std::string& bytes)
{
    Kdbx::Format::VariantDictionary dictionary;
    Kdbx::Format::Fault fault = Kdbx::Format::ParseVariantDictionary(bytes, dictionary);
    if (!fault) {
        Kdbx::Format::VariantDictionary again;
        if (Kdbx::Format::ParseVariantDictionary(Kdbx::Format::WriteVariantDictionary(dictionary),
                                                 again) ||
            again.size() != dictionary.size()) {
            return {Kdbx::Problem::Damaged, ""};
        }
    }
    return fault;
}

inline bool SameEntry(const Kdbx::Entry& a, const Kdbx::Entry& b)
{
    return a.Title == b.Title && a.UserName == b.UserName && a.Password == b.Password &&
           a.Url == b.Url && a.Fields.size() == b.Fields.size() &&
           a.History.size() == b.History.size();
}

inline Kdbx::Format::Fault Xml(const std::string& bytes)
{
    Kdbx::Crypto::InnerStream none;
    Kdbx::Database database;
    Kdbx::Format::Fault fault = Kdbx::Format::ParseXml(bytes, none, Kdbx::Limits(), database);
    if (fault) {
        return fault;
    }
    const std::string key(64, 'k');
    Kdbx::Crypto::InnerStream out(Kdbx::Crypto::InnerStream::Kind::ChaCha20, key);
    const PlainBytes xml = Kdbx::Format::WriteXml(database, "fuzz", out);
    Kdbx::Crypto::InnerStream in(Kdbx::Crypto::InnerStream::Kind::ChaCha20, key);
    Kdbx::Database again;
    if (Kdbx::Format::ParseXml(std::string_view(xml.data(), xml.size()), in, Kdbx::Limits(),
                               again) ||
        again.Entries.size() != database.Entries.size()) {
        return {Kdbx::Problem::Damaged, ""};
    }
    for (std::size_t i = 0; i < again.Entries.size(); ++i) {
        if (!SameEntry(again.Entries[i], database.Entries[i])) {
            return {Kdbx::Problem::Damaged, ""};
        }
    }
    return fault;
}

}  // namespace KdbxFuzzing
