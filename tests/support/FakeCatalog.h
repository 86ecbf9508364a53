/*
 * Answers the catalogue reader interfaces from one map of tables, so a test fills rows and hands
 * the same object to whatever needs a reader. Nearly every read is a single call of rowsWhere(),
 * which applies the failure switch and up to two column filters; two readers then adjust the rows
 * they got. Writes change no table: they only append a line of text to a list that the test can
 * compare. A second small class supplies a fixed server address.
 */
#pragma once

#include "server/sessions/AdvertisementProfileSource.h"
#include "server/sessions/ApplicationSource.h"
#include "server/sessions/CustomerSource.h"
#include "server/sessions/LogonProfileSource.h"
#include "server/sessions/PriceListSource.h"
#include "server/sessions/SecurityProfileSource.h"
#include "server/sessions/ServerSettingsSource.h"

#include <QMap>

namespace ov::test {

// Catalogue rows held in memory, answered as the store's readers answer them:
// rows in the order they were put, selected by the reader's key.
class FakeCatalog : public PriceListSource,
                    public SecurityProfileSource,
                    public AdvertisementProfileSource,
                    public LogonProfileSource,
                    public ApplicationSource,
                    public CustomerSource {
public:
    // Table name -> rows; a table listed in failing answers every read with a failure.
    QMap<QString, CatalogRows> tables;
    // Names are matched exactly against the table names used in the readers below, such as "cgwg"
    // or "LastLogon".
    QStringList failing;
    // One line per write in call order: the method's name, the id, then the description or the
    // formatted date, separated by spaces.
    QStringList writes;

    // An empty column name switches its filter off, so a call with two empty arguments gives the
    // whole table. With both columns named, a row must match both. Values are compared as text and
    // without regard to case, so a row holding "Vip" is found by "VIP".
    CatalogRead rowsWhere(const QString& table, const QString& column, const QString& value,
                          const QString& column2 = {}, const QString& value2 = {}) const
    {
        // A failed read is nullopt, which callers can tell from a read that found nothing. A table
        // that was never filled gives an empty list, not a failure.
        if (failing.contains(table))
            return std::nullopt;
        CatalogRows out;
        for (const CatalogRow& row : tables.value(table)) {
            const bool first = column.isEmpty() || textOf(row.value(column)).compare(value, Qt::CaseInsensitive) == 0;
            const bool second = column2.isEmpty() || textOf(row.value(column2)).compare(value2, Qt::CaseInsensitive) == 0;
            if (first && second)
                out.push_back(row);
        }
        return out;
    }

    CatalogRead PriceLists() override { return rowsWhere("PriceLists", {}, {}); }
    CatalogRead PriceListDetails(const QString& id) override { return rowsWhere("PriceListDetails", "pldPriceID", id); }
    CatalogRead SecurityProfiles() override { return rowsWhere("SecurityProfiles", {}, {}); }
    CatalogRead SecurityProfileDetails(const QString& name) override
    {
        CatalogRead rows = rowsWhere("SecurityProfileDetails", "spdProfile", name);
        // Rows of the HideDrives group are dropped from the answer only and stay in the table. The
        // check on rows comes first because a failed read has no list to erase from.
        if (rows)
            std::erase_if(*rows, [](const CatalogRow& r) { return textOf(r.value("spdGroup")) == "HideDrives"; });
        return rows;
    }
    CatalogRead AdvertisementProfiles() override { return rowsWhere("AdvertisementProfiles", {}, {}); }
    CatalogRead AdvertisementProfile(const QString& name) override
    {
        return rowsWhere("AdvertisementProfileDetails", "apdProfile", name);
    }
    CatalogRead CustomerGroups() override { return rowsWhere("CustomerGroups", {}, {}); }
    CatalogRead CustomerGroupWorkstationGroups(const QString& group) override
    {
        return rowsWhere("cgwg", "cgwgCustomerGroup", group);
    }
    CatalogRead cgwgHappyHours(const QString& cg, const QString& wg) override
    {
        return rowsWhere("cgwgHappyHours", "cgwghhCustomerGroup", cg, "cgwghhWorkstationGroup", wg);
    }
    CatalogRead cgwgDisallowedApplications(const QString& cg, const QString& wg) override
    {
        return rowsWhere("cgwgDisallowedApplications", "cgwgdaCustomerGroup", cg, "cgwgdaWorkstationGroup", wg);
    }
    CatalogRead cgwgDisallowedUrls(const QString& cg, const QString& wg) override
    {
        return rowsWhere("cgwgDisallowedUrls", "cgwgduCustomerGroup", cg, "cgwgduWorkstationGroup", wg);
    }
    CatalogRead Applications() override { return rowsWhere("Applications", {}, {}); }
    void AddApplication(const QString& id, const QString& description) override
    {
        writes << "AddApplication " + id + " " + description;
    }
    CatalogRead customer(const QString& id) override { return rowsWhere("Customers", "cID", id); }
    // A customer without a logon row still gets one row, whose LastLogonTime is Null, so callers
    // can read the first row of any successful answer. A failed read passes through as a failure
    // and gets no such row.
    CatalogRead LastCustomerLogon(const QString& id) override
    {
        CatalogRead rows = rowsWhere("LastLogon", "cID", id);
        if (rows && rows->empty())
            rows->push_back(CatalogRow{{"LastLogonTime", Variant::null()}});
        return rows;
    }
    // Reads the same table as CustomerGroups(), so naming that table in failing breaks both.
    CatalogRead CustomerGroup(const QString& id) override { return rowsWhere("CustomerGroups", "cgId", id); }
    void ActivateAccount(const QString& id, AutomationDate date) override
    {
        writes << "ActivateAccount " + id + " " + formatGeneralDate(date);
    }
    void ActivateLoyaltyProgram(const QString& id, AutomationDate date) override
    {
        writes << "ActivateLoyaltyProgram " + id + " " + formatGeneralDate(date);
    }
};

class FakeServer : public ServerSettingsSource {
public:
    // Public so that a test can replace it; ServerSettings() returns a copy of its value at the
    // time of the call.
    ServerAddress address{"S", "8001"};
    ServerAddress ServerSettings() const override { return address; }
};

} // namespace ov::test
