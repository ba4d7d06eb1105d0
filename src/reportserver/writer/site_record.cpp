#include "reportserver/writer/site_record.h"

#include "base/ascii.h"

namespace orv::writer {

namespace {

void Text(const xbase::Table& t, std::string_view field, std::string& out) {
  if (t.HasField(field)) out = std::string(ascii::Trim(t.GetString(field)));
}
void Flag(const xbase::Table& t, std::string_view field, bool& out) {
  if (t.HasField(field)) out = t.GetBool(field);
}

}  // namespace

SiteRecord ReadSiteRecord(const xbase::Table& t) {
  SiteRecord r;
  Text(t, "DESCRIPT", r.descript);
  Text(t, "SITEDESC", r.site_desc);
  Text(t, "PROFILTYPE", r.profil_type);
  Text(t, "SITETYPE", r.site_type);
  Text(t, "THEME", r.theme);
  Text(t, "LANGUAGE", r.language);
  Text(t, "INCLFILE", r.incl_file);
  Text(t, "INCLIP", r.incl_ip);
  Text(t, "INCLREF", r.incl_ref);
  Text(t, "EXCLFILE", r.excl_file);
  Text(t, "EXCLIP", r.excl_ip);
  Text(t, "EXCLREF", r.excl_ref);
  Text(t, "IMAGETYPE", r.image_type);
  if (r.image_type.empty()) r.image_type = "png";
  Text(t, "SHOWLOGO", r.show_logo);
  Text(t, "LOGONAME", r.logo_name);
  Text(t, "GRAPHPANEL", r.graph_panel);
  Text(t, "REPFORMAT", r.rep_format);
  Text(t, "REPONGEN", r.rep_on_gen);
  Text(t, "OUTPUTTO", r.output_to);
  Text(t, "WEBSITEURL", r.website_url);
  Flag(t, "INCLIMAGES", r.incl_images);
  Flag(t, "SHOWONREP", r.show_on_rep);
  Flag(t, "REFAVAIL", r.ref_avail);
  Flag(t, "SHOWHITS", r.show_hits);
  Flag(t, "SHOWPAGEVW", r.show_page_vw);
  Flag(t, "SHOWCLIENT", r.show_client);
  Flag(t, "SHOWBANDW", r.show_bandw);
  if (t.HasField("FIRSTDATE")) r.first_date = t.GetDouble("FIRSTDATE");
  if (t.HasField("LASTDATE")) r.last_date = t.GetDouble("LASTDATE");
  if (t.HasField("TIMEZONE")) r.time_zone = static_cast<int>(t.GetInt("TIMEZONE"));
  return r;
}

}  // namespace orv::writer
