/*
 * Maps method names and named text arguments, as a caller sends them, to calls on the report
 * object. A constant table holds each method's name, its parameters and whether it can be called
 * yet. CallMethod validates the arguments against that table, finds the row, and hands the request
 * to a small adapter that turns the texts into typed arguments. CallScheduledReportRun is the
 * separate way in for the host's scheduler, the only one that can pass a schedule number. Failures
 * come back as a status, and nothing here changes between calls.
 */
#include "reportserver/object/method_table.h"

#include <array>

#include "base/ascii.h"

namespace orv::object {

namespace {

// clang-format off
constexpr MethodInfo kMethods[] = {
    {"GetSiteList", "GroupName", "HTML table of the profiles of one profile group with their login folders", false},
    {"AddProfile", "GroupName,ProfileName,LoginDirectory", "appends a new profile with default settings", false},
    {"GetSitesFromGroup", "GroupName", "left-frame list of the groups of a login with their profiles", false},
    {"EditSite", "GroupName,SiteName,EditType", "tabbed edit form of a profile", false},
    {"SaveSite", "GroupName,SiteName,LoginDirectory,InclFile,InclIP,InclRef,InclDomain,ExclFile,ExclIP,ExclRef,ExclDomain,MyPassword,ImageURL,Suspend,IncludeImages,CntVisit,TheTimeZone,LookupPage,DefPage,WebSiteURL,SeparASP,ProfilType,ReadOnly", "validates and stores a new or changed profile and creates its site folders", false},
    {"DeleteSite", "GroupName,SiteName", "deletes a profile and its site folder", false},
    {"GetStartEndDate", "SiteName", "first and last log dates of a profile", false},
    {"IsValidProfile", "SiteName", "whether the profile exists", false},
    {"IsValidPassword", "SiteName,MyPassword", "whether the password matches the profile's password", false},
    {"CreateSingleReportASP", "BaseFolder,OutputFolder,OutputAbsFolder,CommentHandle,SiteName,ReportName,DateStartStr,DateEndStr,bCalledFromSchedule,ScheduleNumber,AuthUser,CatList,bMustHaveHeader,LanguageChanged,Language,FileIndex,StartAt,ShowCount,StartAtGroup,ShowCountGroup,Theme,bShowReportOnScreen,SessionID,ProfilType", "builds one report page (or all pages, or an overview) and returns its HTML", true},
    {"ResetSite", "GroupName,SiteName", "empties a profile's statistics and resume state", false},
    {"GetWatchesFromProfile", "Profile", "list of the watches of a profile", false},
    {"EditWatch", "Profile,WatchNum", "edit form of one watch", false},
    {"SaveWatch", "Profile,GroupName,OldGroupName,Watch,WatchNum,InclFile,InclIP,InclRef,ExclFile,ExclIP,ExclRef,UserType", "stores a new or changed watch", false},
    {"DeleteWatch", "Profile,GroupName,Watch", "deletes a watch", false},
    {"GetWatches", "Profile", "report links of the watch groups of a profile", false},
    {"EditSiteCount", "GroupName", "edit form of a profile group", false},
    {"SaveSiteCount", "GroupName,ProfileCount,LoginDir,ServerGrp,GroupDesc,Login,Password", "stores a profile group", false},
    {"SetLanguage", "SiteName,Language", "stores a profile's report language", false},
    {"SetTheme", "SiteName,Theme", "stores a profile's theme", false},
    {"GetLogo", "Profile", "URL of the logo image for a profile", false},
    {"ViewStatus", "", "status table of all profiles", false},
    {"GetLanguage", "SiteName", "a profile's report language", false},
    {"GetTheme", "SiteName", "a profile's theme", false},
    {"SuspendSite", "GroupName,SiteName", "turns a profile's suspended flag over", false},
    {"GetSiteOptions", "SiteName", "options form of a profile", false},
    {"SaveSiteOptions", "SiteName,DefPage,WebSiteURL,SeparASP", "stores a profile's options", false},
    {"LoadGroupsFromTextFile", "Filename", "runs a multi-profile import command file", false},
    {"SaveExportTextFile", "Filename", "writes the command script of all groups and profiles", false},
    {"GetServerGroups", "ServerGrp,StartAt,ShowCount,EditType,Groups", "paged list of the profile groups of a server group", false},
    {"GetServerList", "", "select list of servers", false},
    {"SaveIISExportTextFile", "ExportFile,ServerGroup,Administrator,Server,Category", "writes the IIS import template of a server", false},
    {"SaveDeleteExportTextFile", "ExportFile", "writes the delete command script", false},
    {"GetCategoryList", "DefCategory", "select list of server groups", false},
    {"GetBackupFileName", "", "input field with the default export script file", false},
    {"GetIISFilename", "", "input field with the default IIS template file", false},
    {"GetDeleteFilename", "", "input field with the default delete script file", false},
    {"GetLogSourcesUsed", "", "number of log sources in use", false},
    {"IsValidProfAdmin", "UserName,Password", "the groups that a profile administrator's login opens", false},
    {"GetComputerName", "", "the computer's name", false},
    {"DeleteGroup", "GroupName", "deletes a profile group with its profiles", false},
    {"GetAllJava", "JavaStartAt,JavaShowCount", "list of the web sites for the capture script", false},
    {"EditWeb", "BaseURL,VirtualDirectory,RealDir", "capture-script form of a web site", false},
    {"DeleteWebScript", "VirtualDirectory,RealDir", "deletes a site's capture page", false},
    {"InsertWebScript", "VirtualDirectory,RealDir", "inserts the capture page into a site", false},
    {"WebScriptSave", "VirtualDirectory,BaseURL,ClientID,RealDir", "writes the capture page and returns the page tag", false},
    {"SaveProfAdminPass", "MyUserName,MyPassword,NewPassword", "changes a profile administrator's password", false},
    {"GetTabLanguages", "ActiveMenu,SiteName,Language", "translated report tabs", false},
    {"GetMenu", "SiteName,MenuName,Language", "report menu of a profile", false},
    {"GetStatus", "RegVar", "one value of the registry section Status", false},
    {"SetLastRefresh", "", "records the time of the last refresh", false},
    {"GetTimeBeforeNextScan", "", "time before the next merge run", false},
    {"ClearErrorLog", "", "clears the last merge error", false},
    {"GetMergeServerRunning", "", "note or warning on the merging service", false},
    {"CreateFoxTable", "Folder,Qry", "does nothing", false},
    {"CreateFoxArray", "Folder,Qry", "does nothing", false},
    {"SetGlobalFileFilter", "FileFilterStr", "stores the global exclusion filter", false},
    {"GetGlobalFileFilter", "", "the global exclusion filter", false},
    {"GetPageExt", "", "extensions of the file type document", false},
    {"GetFileExt", "", "extensions of the file type file", false},
    {"GetImageExt", "", "extensions of the file type image", false},
    {"GetAudioExt", "", "extensions of the file type audio", false},
    {"GetVideoExt", "", "extensions of the file type video", false},
    {"SetFileExt", "PageExt,FileExt,ImageExt,VideoExt,AudioExt", "rewrites the file-type list", false},
    {"GetMarlostatRoot", "", "input field with the collector product's folder", false},
    {"GetMarlostatFilename", "", "input field with the default collector import script file", false},
    {"SaveMarlostatExporttextFile", "MarlostatRoot,ExportFile,name1-20,colorig1-20,colnew1-20", "writes the import command script of collector configurations", false},
    {"GetAvailLanguages", "CurLanguage", "option list of the report languages", false},
    {"CalculateDate", "SiteName,DateType,Language,InputStartDate,InputEndDate", "computes a date range for the Output methods", false},
    {"GetReportOnString", "OptionText,Language", "translated text of a report-period option", false},
    {"OutputStartDay", "", "start day of the last computed range", false},
    {"OutputStartMonthnumber", "", "start month number", false},
    {"OutputStartMonthShort", "", "start month, short name", false},
    {"OutputStartMonthLong", "", "start month, long name", false},
    {"OutputStartYear", "", "start year", false},
    {"OutputEndDay", "", "end day", false},
    {"OutputEndMonthNumber", "", "end month number", false},
    {"OutputEndmonthShort", "", "end month, short name", false},
    {"OutputEndMonthLong", "", "end month, long name", false},
    {"OutputEndYear", "", "end year", false},
    {"GetMarlostatCollectors", "MarlostatRoot", "rows of the collectors found in the collector configuration folder", false},
    {"OpenTranslate", "Language", "opens a language for Translate", false},
    {"Translate", "StringIn", "translates a text into the open language", false},
    {"GetURLPages", "SiteName,CurPage", "pages of a profile for the URL parameter reports", false},
    {"GetParm", "SiteName,Filename,ParamNum", "one parameter of a page", false},
    {"ShowConversionTrackMenu", "SiteName,Language,FileToExpand", "conversion-tracking menu", false},
    {"OpenEditSite", "GroupName,SiteName,EditType", "opens a profile for field reads", false},
    {"GetEditSite", "FldName", "one field of the opened profile", false},
    {"CloseEditSite", "", "closes the opened profile", false},
    {"GetConvPagesFromProfile", "Profile", "list of a profile's conversion pages", false},
    {"DeleteConvPage", "Profile,PageName", "deletes a conversion page", false},
    {"EditConvPage", "Profile,PageName", "edit form of a conversion page", false},
    {"SaveConvPage", "Profile,myconindex,PageName,PageList,CostParam1,CostAmount,RevParam1,RevAmount,PageDesc,CondName1,CondName2,CondVal1,CondVal2,Par1,Par1Name,Par1Trans,Par2,Par2Name,Par2Trans,Par3,Par4,Par5,FunnelName,StepDesc,StepNum,UserType", "stores a conversion page", false},
    {"GetGroupDesc", "GroupName", "a group's description", false},
    {"GetLoginDir", "GroupName", "a group's login folder", false},
    {"GetGlobalValue", "TheValue", "one global setting", false},
    {"SetGlobalValue", "sVariable,TheValue", "stores one global setting", false},
    {"OpenScheduleForRead", "Profile", "opens a profile's schedule for reading", false},
    {"CloseScheduleForRead", "Profile", "closes it", false},
    {"GetScheduleValue", "sVar", "one schedule field", false},
    {"OpenScheduleForWrite", "Profile", "opens or creates a profile's schedule for writing", false},
    {"CloseScheduleForWrite", "Profile", "stores and closes it", false},
    {"SetScheduleValue", "sVar,sValue", "sets one schedule field", false},
    {"SetScheduleDate", "StartDay,StartMonth,StartHour,StartMinutes", "sets the schedule's start date", false},
    {"CreateAllReports", "BaseFolder,CommentHandle,SiteName,DateStart,DateEnd,bCalledFromSchedule,ScheduleNumber", "writes all reports of a profile and delivers them", true},
    {"GetOptionList", "Profile,sVar", "option list for a schedule field", false},
    {"CreateAllMyReports", "BaseFolder,CommentHandle,SiteName,DateStart,DateEnd,bCalledFromSchedule,ScheduleNumber", "answers \"Test\" and does nothing else", true},
    {"DelRecords", "SiteName,date,UserType", "deletes a profile's records older than a number of months", false},
    {"AllowECommerce", "Profile", "\"Yes\" unless the profile's type is \"Traffic\", then \"No\"", false},
    {"GetSelectiveDeleteList", "GroupName,SiteName", "form for deleting selected data", false},
    {"DelSelective", "GroupName,SiteName,dag,maand,jaar,UserType", "keeps a profile's data up to a chosen day and removes what follows", false},
    {"SaveExportXMLFile", "Filename", "writes the XML backup", false},
    {"SetSubsID", "Profile,SubsID", "stores a profile's subscriber identifier", false},
    {"GetNormalTrackScript", "Profile", "the tracking script of a hosted profile", false},
    {"GetProfileType", "Profile", "a profile's type", false},
    {"GetDorrinFilename", "", "input field with the default XML backup file", false},
    {"LoadGroupsFromXMLFile", "Filename", "restores from an XML backup", false},
    {"SaveDomainname", "Profile,domainname,UserType", "stores a profile's domain name", false},
    {"GetDomainname", "Profile", "a profile's domain name", false},
    {"GetIPAddressesToEdit", "", "list of the IP-to-country ranges", false},
    {"EditIP", "IntIPStart", "edit form of an IP range", false},
    {"SaveIP", "IPStart,IPEnd,IPResolved,CountryCod", "stores an IP range", false},
    {"DeleteIP", "IntIPStart", "deletes an IP range", false},
    {"GetConvPages", "Profile,PageName", "loads a conversion page for GetConvVar", false},
    {"GetConvVar", "TheVar", "one field of the loaded conversion page", false},
    {"SetUser", "UserName,Password", "does nothing", false},
    {"AddSite", "GroupName,SiteName,LoginDir,Password", "does nothing", false},
    {"AddSiteDetails", "Desc,Val", "does nothing", false},
    {"GetAddError", "", "does nothing", false},
    {"GetLanguageToEdit", "Language", "list of the first language table's entries", false},
    {"GetLangFields", "Language,SubLink", "edit form of one entry of the first language table", false},
    {"GetLanguages", "", "list of the language folders", false},
    {"GetLangStringsToEdit", "Language", "list of the second language table's entries", false},
    {"GetLang2Fields", "Language,SubLink", "edit form of one entry of the second language table", false},
    {"SaveLang", "Language,SubLink,Descript,Comment,Tips", "stores an entry of the first language table", false},
    {"SaveLang2", "Language,SubLink,Descript,NwDescript,Glossary", "stores an entry of the second language table", false},
    {"GetIPCustomerType", "Profile,IP", "whether an IP is a spider or a human visitor for a profile", false},
    {"SetIPCustomerType", "Profile,IP,UserType,Val", "records an IP as spider or visitor for a profile", false},
};
// clang-format on

constexpr std::array<std::string_view, 7> kHostOwned = {
    "BaseFolder",          "OutputFolder",   "OutputAbsFolder", "CommentHandle",
    "bCalledFromSchedule", "ScheduleNumber", "LanguageChanged",
};

// Walks the comma-separated parameter list without copying it. The names in the table must
// therefore have no blanks around the commas, since each piece is compared whole and untrimmed,
// though without regard to case.
bool HasParam(const MethodInfo& m, std::string_view param) {
  std::string_view rest = m.params;
  while (!rest.empty()) {
    const std::size_t comma = rest.find(',');
    // For the last name `comma` is npos, and substr then takes everything that is left. With
    // "Profile,IP" the pieces compared are "Profile" and then "IP".
    if (ascii::EqualsIgnoreCase(rest.substr(0, comma), param)) return true;
    // Leaving here matters: npos + 1 wraps to 0, so remove_prefix would remove nothing and the
    // loop would never end.
    if (comma == std::string_view::npos) break;
    rest.remove_prefix(comma + 1);
  }
  return false;
}

// The fallback stands in only for an argument that was not given. One that was given empty comes
// back empty, so ShowCount sent as "" does not become "30".
std::string Arg(const NamedArgs& args, std::string_view name, std::string_view fallback = {}) {
  auto it = args.find(name);
  return it == args.end() ? std::string(fallback) : it->second;
}

// Unlike Arg, this treats a blank value like a missing one and returns the fallback. Of the other
// texts only "1" and "true" in any case mean 1, so "yes" and "2" both give 0.
int ToFlag(const std::string& text, int fallback) {
  const std::string_view t = ascii::Trim(text);
  if (t.empty()) return fallback;
  return t == "1" || ascii::EqualsIgnoreCase(t, "true") ? 1 : 0;
}

// Copies the request into the argument struct of the report object. Numbers such as StartAt and
// ShowCount stay text, so reading them is left to the callee. The folder, handle and schedule
// parameters are not copied, because CheckArguments has already refused them from a caller and the
// struct keeps its own initial values for them.
Result<std::string> SingleReport(TOrvViewerASP& object, const NamedArgs& args) {
  SingleReportArgs a;
  a.site_name = Arg(args, "SiteName");
  a.report_name = Arg(args, "ReportName");
  a.date_start = Arg(args, "DateStartStr");
  a.date_end = Arg(args, "DateEndStr");
  a.auth_user = Arg(args, "AuthUser");
  a.cat_list = Arg(args, "CatList");
  // A missing or blank flag counts as 1, so a caller has to send another value, such as "0", to
  // turn it off.
  a.must_have_header = ToFlag(Arg(args, "bMustHaveHeader"), 1);
  a.language = Arg(args, "Language");
  a.file_index = Arg(args, "FileIndex");
  // Paging defaults to the first 30 rows, and below to the first 30 groups. Both pairs apply only
  // when the argument is absent.
  a.start_at = Arg(args, "StartAt", "1");
  a.show_count = Arg(args, "ShowCount", "30");
  a.start_at_group = Arg(args, "StartAtGroup", "1");
  a.show_count_group = Arg(args, "ShowCountGroup", "30");
  a.theme = Arg(args, "Theme");
  a.session_id = Arg(args, "SessionID");
  a.profil_type = Arg(args, "ProfilType");
  return object.CreateSingleReportASP(a);
}

// A missing date and a blank one get the same message naming the parameter, before the parser sees
// the text. Errors in the form of a date come from ParseRequestDate.
Result<dt::DateTime> DateArg(const NamedArgs& args, std::string_view name) {
  const std::string text = Arg(args, name);
  if (ascii::Trim(text).empty()) return Status::Invalid(std::string(name) + " is missing");
  return ParseRequestDate(text);
}

// Shared by the direct call and the scheduled run. The default schedule number of 0 marks a direct
// call; any positive number marks a scheduled one. Apart from that number, only SiteName and the
// two dates are taken from the request.
Result<std::string> AllReports(TOrvViewerASP& object, const NamedArgs& args,
                               std::int64_t schedule_number = 0) {
  // The start date is checked completely before the end date, so when both are wrong the caller
  // hears about DateStart first. Neither result may be dereferenced before its ok() test.
  auto start = DateArg(args, "DateStart");
  if (!start.ok()) return start.status();
  auto end = DateArg(args, "DateEnd");
  if (!end.ok()) return end.status();
  // A run over no day would empty the site's folder and write every report without a row.
  if (*end < *start)
    return Status::Invalid("DateEnd " + Arg(args, "DateEnd") + " is before DateStart " +
                           Arg(args, "DateStart") + ": the run has no day to report");
  // The scheduled flag is derived from the number instead of being passed separately, so the two
  // cannot disagree.
  return object.CreateAllReports(Arg(args, "SiteName"), *start, *end, schedule_number > 0,
                                 schedule_number);
}

}  // namespace

// Orders names by their lowered form, so two spellings that differ only in ASCII case count as the
// same key. This has to agree with EqualsIgnoreCase, which the lookups in this code use, or a map
// ordered this way could hold two entries for one parameter.
bool NameLess::operator()(std::string_view a, std::string_view b) const {
  return ascii::Lower(a) < ascii::Lower(b);
}

// The span refers to a constant array with static storage, so it stays valid for the whole run and
// needs no owner.
std::span<const MethodInfo> MethodTable() { return kMethods; }

// Blanks around the requested name are ignored, as is its case, so " getmenu " finds GetMenu. The
// pointer refers into the constant table and may be kept; nullptr means the name is unknown. The
// first matching row wins, so a duplicate name further down would never be reached.
const MethodInfo* FindMethod(std::string_view name) {
  for (const MethodInfo& m : kMethods)
    if (ascii::EqualsIgnoreCase(m.name, ascii::Trim(name))) return &m;
  return nullptr;
}

// These parameters appear in the method table because the methods have them, but their values
// belong to the host process. The test is by name alone and holds for every method.
bool IsHostOwned(std::string_view param) {
  for (std::string_view p : kHostOwned)
    if (ascii::EqualsIgnoreCase(p, param)) return true;
  return false;
}

// Checks names only, not values, and does not complain about parameters that are absent; the
// adapters handle those with defaults or errors of their own. It stops at the first bad argument
// in the map's order.
Status CheckArguments(std::string_view name, const NamedArgs& args) {
  const MethodInfo* m = FindMethod(name);
  if (m == nullptr) return Status::NotFound("the report server has no method " + std::string(name));
  for (const auto& [param, value] : args) {
    // Tested before the parameter list, because names such as BaseFolder are listed for some
    // methods and would otherwise be accepted from a caller. It also gives the more precise
    // message when the method has no such parameter.
    if (IsHostOwned(param)) return Status::Invalid(param + " is set by the host, not by a caller");
    if (!HasParam(*m, param))
      return Status::Invalid(std::string(m->name) + " has no parameter " + param);
  }
  return Status::Ok();
}

Result<std::string> CallMethod(TOrvViewerASP& object, std::string_view name,
                               const NamedArgs& args) {
  // Must run first: it returns NotFound for an unknown name, which is why the pointer from the
  // second lookup can be used without a null test. It also means that a wrong argument is reported
  // even for a method that is not available yet.
  ORV_RETURN_IF_ERROR(CheckArguments(name, args));
  const MethodInfo* m = FindMethod(name);
  // Three rows have this flag set at present: CreateSingleReportASP, CreateAllReports and
  // CreateAllMyReports. Each of them has a line below.
  if (!m->built) return Status::NotYet(std::string(m->name) + " is not available yet");
  // m->name is the table's own spelling, so an exact comparison is enough here even if the caller
  // wrote the name in another case.
  if (m->name == "CreateSingleReportASP") return SingleReport(object, args);
  if (m->name == "CreateAllReports") return AllReports(object, args);
  if (m->name == "CreateAllMyReports") return object.CreateAllMyReports();
  // Reached when a row is marked as built but has no line above. Making a method callable
  // therefore takes two changes, the flag in its row and a dispatch line here; with the flag alone
  // the caller still gets NotYet.
  return Status::NotYet(std::string(m->name) + " is not available yet");
}

// Takes the schedule number as a typed parameter because the text arguments ScheduleNumber and
// bCalledFromSchedule are refused by CheckArguments here just as they are in CallMethod.
Result<std::string> CallScheduledReportRun(TOrvViewerASP& object, const NamedArgs& args,
                                           std::int64_t schedule_number) {
  ORV_RETURN_IF_ERROR(CheckArguments("CreateAllReports", args));
  // AllReports reads a number of 0 or less as a direct call, so such a number is rejected here
  // instead of quietly starting an unscheduled run. Schedule 1 is the lowest that passes.
  if (schedule_number <= 0)
    return Status::Invalid("a scheduled report run needs the number of its schedule");
  return AllReports(object, args, schedule_number);
}

}  // namespace orv::object
