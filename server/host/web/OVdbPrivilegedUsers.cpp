#include "server/host/web/OVdbPrivilegedUsers.h"

#include "common/automation/Conversions.h"
#include "server/datastore/Recordset.h"

namespace ov {

namespace {

using namespace Qt::StringLiterals;

const QString PasswordField = u"Password"_s;

} // namespace

std::optional<QString> OVdbPrivilegedUsers::storedPassword(const QString& user)
{
    const RecordsetPtr row = database_->PrivilegedUser(user);
    if (!row || !row->isOpen() || row->eof())
        return std::nullopt;
    const Variant password = row->value(PasswordField);
    return password.isNull() || password.isEmpty() ? QString() : textOf(password);
}

void OVdbPrivilegedUsers::replacePassword(const QString& user, const QString& stored)
{
    const RecordsetPtr row = database_->PrivilegedUser(user);
    if (!row || !row->isOpen() || row->eof())
        return;
    row->setValue(PasswordField, Variant(stored));
    row->update();
}

} // namespace ov
