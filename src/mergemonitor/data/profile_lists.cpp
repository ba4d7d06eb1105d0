#include "mergemonitor/data/profile_lists.h"

#include "mergemonitor/data/tdm4.h"

namespace orv::merge {

ProfileFilterValues ReadProfileFilterValues(const xbase::Table& site) {
  ProfileFilterValues v;
  v.InclFile = site.GetString("INCLFILE");
  v.InclIP = site.GetString("INCLIP");
  v.InclDomain = site.GetString("INCLDOMAIN");
  v.InclSIP = site.GetString("INCLSIP");
  v.InclSPort = site.GetString("INCLSPORT");
  v.InclRef = site.GetString("INCLREF");
  v.InclAuthUs = site.GetString("INCLAUTHUS");
  v.InclKeyw = site.GetString("INCLKEYW");
  v.ExclFile = site.GetString("EXCLFILE");
  v.ExclIP = site.GetString("EXCLIP");
  v.ExclDomain = site.GetString("EXCLDOMAIN");
  v.ExclSIP = site.GetString("EXCLSIP");
  v.ExclSPort = site.GetString("EXCLSPORT");
  v.ExclRef = site.GetString("EXCLREF");
  v.ExclAuthUs = site.GetString("EXCLAUTHUS");
  v.ExclKeyw = site.GetString("EXCLKEYW");
  return v;
}

namespace {
template <typename F>
Status ForEachRecord(TDM4& set, std::string_view name, F take) {
  xbase::Table* t = set.table(name);
  if (t == nullptr)
    return Status::Invalid("table " + std::string(name) + " of the statistics set is not open");
  ORV_RETURN_IF_ERROR(t->First());
  while (t->has_record() && !t->eof()) {
    if (!take(*t)) break;
    ORV_RETURN_IF_ERROR(t->Next());
  }
  return Status::Ok();
}
}  // namespace

Result<std::vector<WatchValues>> ReadWatchRows(TDM4& set) {
  std::vector<WatchValues> rows;
  ORV_RETURN_IF_ERROR(ForEachRecord(set, "sWatch", [&](const xbase::Table& t) {
    rows.push_back({t.GetString("INCLFILE"), t.GetString("INCLIP"), t.GetString("INCLREF"),
                    t.GetString("EXCLFILE"), t.GetString("EXCLIP"), t.GetString("EXCLREF")});
    return rows.size() < static_cast<std::size_t>(kMaxWatches);
  }));
  return rows;
}

Result<std::vector<ConversionRow>> ReadConversionRows(TDM4& set) {
  std::vector<ConversionRow> rows;
  ORV_RETURN_IF_ERROR(ForEachRecord(set, "Conversion", [&](const xbase::Table& t) {
    ConversionRow r;
    r.Pagename = t.GetString("PAGENAME");
    r.MyConIndex = t.GetString("MYCONINDEX");
    r.costamount = t.GetString("COSTAMOUNT");
    r.revamount = t.GetString("REVAMOUNT");
    r.Revparam1 = t.GetString("REVPARAM1");
    r.TrakMethod = t.GetString("TRAKMETHOD");
    r.Par1 = t.GetString("PAR1");
    r.Par2 = t.GetString("PAR2");
    r.Par3 = t.GetString("PAR3");
    r.Par4 = t.GetString("PAR4");
    r.Par5 = t.GetString("PAR5");
    r.condname1 = t.GetString("CONDNAME1");
    r.condval1 = t.GetString("CONDVAL1");
    r.condname2 = t.GetString("CONDNAME2");
    r.condval2 = t.GetString("CONDVAL2");
    rows.push_back(std::move(r));
    return true;
  }));
  return rows;
}

}  // namespace orv::merge
