/*
 * Turns configuration texts into ad models and chooses which text or default to use. Each Parse
 * function gives ParseObject a fill step, which runs with a fresh Reader over a default model once
 * the JSON root is known to be an object. The Reader keeps the first error, after which its reads
 * do nothing, and a model comes out only if there was none. The Resolve functions handle empty
 * texts before parsing and decide what a null or a failure becomes.
 */
#include "services/config/AdsModels.h"

#include <nlohmann/json.hpp>

#include <cctype>
#include <cmath>
#include <limits>
#include <string_view>

namespace services::config {
namespace {

using nlohmann::json;

bool SameLetters(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  return true;
}

// Reads members into a model; the first member of the wrong kind is the error, and reading
// stops mattering from then on (the caller drops the model).
class Reader {
 public:
  std::string error;

  // The member `name` of `obj` whatever its case; null when it is absent or null.
  const json* Find(const json& obj, std::string_view name) const {
    if (!error.empty()) return nullptr;
    // An exact spelling wins, else the first match in json's sorted key order, so "ID" comes
    // before "iD" for Id. An exact member that is null hides other spellings and counts as absent.
    // Callers must pass an object, as key() throws for a list.
    auto exact = obj.find(std::string(name));
    const json* hit = exact != obj.end() ? &*exact : nullptr;
    if (!hit)
      for (auto it = obj.begin(); it != obj.end(); ++it)
        if (SameLetters(it.key(), name)) {
          hit = &*it;
          break;
        }
    return hit && !hit->is_null() ? hit : nullptr;
  }
  void Fail(std::string_view path, std::string_view want) {
    if (error.empty()) error = std::string(path) + " is not " + std::string(want);
  }

  void Read(const json& obj, std::string_view name, int& out, std::string_view path) {
    const json* v = Find(obj, name);
    if (!v) return;
    // NaN stands in for a value that is not a number, so the finite test refuses it too. The range
    // is checked before the cast, which is undefined for values int cannot hold. Fractions are cut
    // towards zero: 2.9 gives 2, -2.9 gives -2.
    double d = v->is_number() ? v->get<double>() : std::nan("");
    if (!std::isfinite(d) || d < std::numeric_limits<int>::min() || d > std::numeric_limits<int>::max())
      return Fail(path, "a whole number");
    out = static_cast<int>(std::trunc(d));
  }
  void Read(const json& obj, std::string_view name, float& out, std::string_view path) {
    const json* v = Find(obj, name);
    if (!v) return;
    if (!v->is_number()) return Fail(path, "a number");
    out = v->get<float>();
  }
  void Read(const json& obj, std::string_view name, bool& out, std::string_view path) {
    const json* v = Find(obj, name);
    if (!v) return;
    // Numbers are accepted too, 0 as false and 1 or 0.5 as true; the text "true" is an error.
    if (v->is_boolean()) out = v->get<bool>();
    else if (v->is_number()) out = v->get<double>() != 0;
    else Fail(path, "true or false");
  }
  void Read(const json& obj, std::string_view name, std::string& out, std::string_view path) {
    const json* v = Find(obj, name);
    if (!v) return;
    if (!v->is_string()) return Fail(path, "a string");
    out = v->get<std::string>();
  }
  // A null result means absent, null or the wrong kind. Callers need not tell these apart, because
  // a wrong kind has already set the error.
  const json* Object(const json& obj, std::string_view name, std::string_view path) {
    const json* v = Find(obj, name);
    if (v && !v->is_object()) {
      Fail(path, "an object");
      return nullptr;
    }
    return v;
  }
  const json* Array(const json& obj, std::string_view name, std::string_view path) {
    const json* v = Find(obj, name);
    if (v && !v->is_array()) {
      Fail(path, "a list");
      return nullptr;
    }
    return v;
  }

  void Read(const json& obj, std::string_view name, StructID& out, std::string path) {
    if (const json* o = Object(obj, name, path)) ReadId(*o, out, path);
  }
  void ReadId(const json& o, StructID& out, const std::string& path) {
    Read(o, "Id", out.Id, path + ".Id");
    Read(o, "Value", out.Value, path + ".Value");
  }
  void Read(const json& obj, std::string_view name, std::vector<StructID>& out, std::string path) {
    const json* a = Array(obj, name, path);
    if (!a) return;
    for (size_t i = 0; i < a->size(); ++i) {
      // The path names the exact element in an error, such as
      // DataAdmobAutoFloorFA.ListManualID[2].Id.
      std::string at = path + "[" + std::to_string(i) + "]";
      const json& e = (*a)[i];
      // A null element fails here, whereas a null member is skipped as absent.
      if (!e.is_object()) return Fail(at, "an object");
      // The entry is added before it is read, so {} still yields one, with an empty Id and Value
      // 0.
      ReadId(e, out.emplace_back(), at);
    }
  }
  void Read(const json& obj, std::string_view name, DataAdmobAutoFloor& out, std::string path) {
    const json* o = Object(obj, name, path);
    if (!o) return;
    Read(*o, "ListManualID", out.ListManualID, path + ".ListManualID");
    Read(*o, "IdHi", out.IdHi, path + ".IdHi");
    Read(*o, "IdMe", out.IdMe, path + ".IdMe");
  }
  void ReadInfo(const json& o, StructInfoAds& out, const std::string& path) {
    Read(o, "IsShow", out.IsShow, path + ".IsShow");
    Read(o, "TimeShow", out.TimeShow, path + ".TimeShow");
  }
};

// The text as a JSON value; a discarded value when it is not JSON.
json ParseText(const std::string& text) { return json::parse(text, nullptr, false); }

// Ends in a model, an error, or isNull with neither. Empty text is not JSON and would be an error,
// which is why the Resolve functions test for it first.
template <typename T, typename Fill> Parsed<T> ParseObject(const std::string& text, Fill fill) {
  Parsed<T> r;
  json doc = ParseText(text);
  if (doc.is_discarded()) {
    r.error = "not JSON";
    return r;
  }
  if (doc.is_null()) {
    r.isNull = true;
    return r;
  }
  if (!doc.is_object()) {
    r.error = "not a JSON object";
    return r;
  }
  Reader in;
  T model;
  fill(in, doc, model);
  // A failed read may leave the model half filled, so it is dropped whole rather than returned
  // beside the error.
  if (!in.error.empty()) r.error = in.error;
  else r.model = std::move(model);
  return r;
}

}  // namespace

Parsed<DataAdsMediationConfig> ParseMediation(const std::string& text) {
  return ParseObject<DataAdsMediationConfig>(text, [](Reader& in, const json& o, DataAdsMediationConfig& m) {
    // The field's type picks the Read overload and with it the JSON accepted, so changing a type
    // in the struct changes the parse. The last argument is only the name used in errors.
    in.Read(o, "TypeMediation", m.TypeMediation, "TypeMediation");
    in.Read(o, "TypeOpenAds", m.TypeOpenAds, "TypeOpenAds");
    in.Read(o, "MaxSDKKey", m.MaxSDKKey, "MaxSDKKey");
    in.Read(o, "IdOpenAds", m.IdOpenAds, "IdOpenAds");
    in.Read(o, "IdFA", m.IdFA, "IdFA");
    in.Read(o, "IdRW", m.IdRW, "IdRW");
    in.Read(o, "IdBN", m.IdBN, "IdBN");
    in.Read(o, "IdBNAdmob", m.IdBNAdmob, "IdBNAdmob");
    in.Read(o, "IdOpenAdsAdmob", m.IdOpenAdsAdmob, "IdOpenAdsAdmob");
    in.Read(o, "TimeDelayLoad", m.TimeDelayLoad, "TimeDelayLoad");
    in.Read(o, "TimeDelayReload", m.TimeDelayReload, "TimeDelayReload");
    in.Read(o, "ValueAdd", m.ValueAdd, "ValueAdd");
    in.Read(o, "DataAdmobAutoFloorFA", m.DataAdmobAutoFloorFA, "DataAdmobAutoFloorFA");
    in.Read(o, "DataAdmobAutoFloorRW", m.DataAdmobAutoFloorRW, "DataAdmobAutoFloorRW");
    in.Read(o, "DataAdmobAutoFloorBN", m.DataAdmobAutoFloorBN, "DataAdmobAutoFloorBN");
    in.Read(o, "ListManualIDFA", m.ListManualIDFA, "ListManualIDFA");
    in.Read(o, "ListManualIDRW", m.ListManualIDRW, "ListManualIDRW");
    in.Read(o, "ListManualIDBN", m.ListManualIDBN, "ListManualIDBN");
    in.Read(o, "ListIDAddValueFA", m.ListIDAddValueFA, "ListIDAddValueFA");
    in.Read(o, "ListIDAddValueRW", m.ListIDAddValueRW, "ListIDAddValueRW");
    in.Read(o, "ListIDAddValueBN", m.ListIDAddValueBN, "ListIDAddValueBN");
    in.Read(o, "BenchmarkFA", m.BenchmarkFA, "BenchmarkFA");
    in.Read(o, "BenchmarkRW", m.BenchmarkRW, "BenchmarkRW");
    in.Read(o, "rtbFirstUrl", m.rtbFirstUrl, "rtbFirstUrl");
    in.Read(o, "rtbSecondUrl", m.rtbSecondUrl, "rtbSecondUrl");
    in.Read(o, "rtbTmaxMs", m.rtbTmaxMs, "rtbTmaxMs");
  });
}

Parsed<StructAdsConfig> ParsePlacements(const std::string& text) {
  return ParseObject<StructAdsConfig>(text, [](Reader& in, const json& o, StructAdsConfig& m) {
    if (const json* b = in.Object(o, "ConfigBanner", "ConfigBanner")) in.ReadInfo(*b, m.ConfigBanner, "ConfigBanner");
    // Only the member name StructAds is matched whatever its case; the keys inside are stored as
    // spelt, so home and Home are two placements.
    if (const json* t = in.Object(o, "StructAds", "StructAds"))
      for (auto it = t->begin(); it != t->end() && in.error.empty(); ++it) {
        std::string at = "StructAds." + it.key();
        if (it->is_null()) continue;
        if (!it->is_object()) return in.Fail(at, "an object");
        // Indexing creates the entry, so {} lists a placement with IsShow false and TimeShow 0,
        // while a null one adds no key.
        in.ReadInfo(*it, m.StructAds[it.key()], at);
      }
  });
}

Parsed<NativeConfigRemote> ParseNative(const std::string& text) {
  return ParseObject<NativeConfigRemote>(text, [](Reader& in, const json& o, NativeConfigRemote& m) {
    in.Read(o, "IsEnable", m.IsEnable, "IsEnable");
    in.Read(o, "TimeDestroy", m.TimeDestroy, "TimeDestroy");
    if (const json* a = in.Array(o, "ListId", "ListId"))
      for (size_t i = 0; i < a->size(); ++i) {
        if (!(*a)[i].is_string()) return in.Fail("ListId[" + std::to_string(i) + "]", "a string");
        m.ListId.push_back((*a)[i].get<std::string>());
      }
  });
}

MediationChoice ResolveMediation(const std::string& remoteText, const std::optional<std::string>& stored,
                                 const std::string& builtIn) {
  MediationChoice c;
  auto fallback = [&] {
    c.from = stored ? "stored" : "built-in";
    // A stored text shuts out the built-in one even when it is empty or malformed; builtIn is used
    // only when nothing is stored.
    const std::string& text = stored ? *stored : builtIn;
    if (text.empty()) return;  // no default text: no model, no ads
    auto p = ParseMediation(text);
    c.model = std::move(p.model);
    if (p.malformed()) c.error = c.from + " mediation text: " + p.error;
  };
  if (remoteText.empty()) {
    fallback();
    return c;
  }
  auto p = ParseMediation(remoteText);
  if (p.malformed()) {
    c.from = "remote";
    c.error = "remote mediation text: " + p.error;
    return c;
  }
  // The JSON text null takes the same path as an empty text, and store stays unset, so null is not
  // offered as the last good text.
  if (p.isNull) {
    fallback();
    return c;
  }
  c.from = "remote";
  c.model = std::move(p.model);
  // The text is kept as received, not written out again from the model, so members the struct does
  // not list survive in it.
  c.store = remoteText;
  return c;
}

StructAdsConfig ResolvePlacements(const std::string& text, std::string* error) {
  if (text.empty()) return {};
  auto p = ParsePlacements(text);
  // error is written only on failure, so a caller that reuses the string must clear it first; the
  // pointer may be null.
  if (p.malformed() && error) *error = "placement table: " + p.error;
  return p.model ? *p.model : StructAdsConfig{};
}

std::optional<NativeConfigRemote> ResolveNative(const std::string& text, std::string* error) {
  if (text.empty()) return std::nullopt;
  auto p = ParseNative(text);
  if (p.malformed() && error) *error = "native config: " + p.error;
  // The JSON null also ends here with no model, but without an error.
  return p.model;
}

}  // namespace services::config
