// Readers over the languages and their translated texts.
#include "server/datastore/OVdb.h"
#include "common/automation/MemberTable.h"

namespace ov {

using namespace Qt::Literals::StringLiterals;

RecordsetPtr OVdb::lngMessages(const QString& pID)
{
    return runReader(u"SELECT * FROM LngMessages WHERE lmLngID = :pId"_s, {{u"pId"_s, ParameterType::Text, pID}});
}

RecordsetPtr OVdb::Messages()
{
    return runReader(u"SELECT * FROM LngEnglishMessages"_s);
}

RecordsetPtr OVdb::Fonts(const Variant& LangId)
{
    return runReader(u"SELECT * FROM Lng WHERE lID = :LangId"_s, {{u"LangId"_s, ParameterType::Variant, LangId}});
}

RecordsetPtr OVdb::Language(const QString& LangId)
{
    return runReader(u"SELECT * FROM Lng WHERE lID = :LangId"_s, {{u"LangId"_s, ParameterType::Text, LangId}});
}

RecordsetPtr OVdb::Languages()
{
    return runReader(u"SELECT * FROM Lng"_s);
}

RecordsetPtr OVdb::LMessages()
{
    return runReader(u"SELECT * FROM LngMessages"_s);
}

// The language argument is part of the interface but the stored query already
// picks the active language.
RecordsetPtr OVdb::ActiveLngMessages(const QString&)
{
    return runReader(u"SELECT * FROM ActiveLanguage"_s);
}

QString OVdb::ActiveCharset(const QString& lngID)
{
    return textOf(runSingleValue(u"SELECT lWebCharset FROM Lng WHERE lID = :lngID"_s, u"lWebCharset"_s,
                                 {{u"lngID"_s, ParameterType::Text, lngID}}));
}

// The message cache keeps the first text of a key, so the rows come in the
// order they were stored.
RecordsetPtr OVdb::GetLngMessages()
{
    return runReader(u"SELECT * FROM LngMessages ORDER BY rowid"_s);
}

RecordsetPtr OVdb::LanguageMessages(const QString& plmLngId)
{
    return runReader(u"SELECT * FROM LngMessagesAll WHERE lmLngID = :pLmlngID"_s,
                     {{u"pLmlngID"_s, ParameterType::Text, plmLngId}});
}

void OVdb::addLanguageMembers(MemberTable<OVdb>& table)
{
    table.method(u"lngMessages"_s, &OVdb::lngMessages);
    table.method(u"Messages"_s, &OVdb::Messages);
    table.method(u"Fonts"_s, &OVdb::Fonts);
    table.method(u"Language"_s, &OVdb::Language);
    table.method(u"Languages"_s, &OVdb::Languages);
    table.method(u"LMessages"_s, &OVdb::LMessages);
    table.method(u"ActiveLngMessages"_s, &OVdb::ActiveLngMessages);
    table.method(u"ActiveCharset"_s, &OVdb::ActiveCharset);
    table.method(u"GetLngMessages"_s, &OVdb::GetLngMessages);
    table.method(u"LanguageMessages"_s, &OVdb::LanguageMessages);
}

} // namespace ov
