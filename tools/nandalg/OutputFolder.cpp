/*
 * Vets an output path and then builds a run's folder beside it, to be swapped in by renames.
 * CheckOutputFolder compares resolved paths and changes nothing on disk. An OutputFolder makes its
 * staging folder on construction, collects files there and keeps the first write error until
 * Commit, which throws it before the target is touched.
 */
#include "OutputFolder.h"

#include <unistd.h>

#include <fstream>
#include <stdexcept>

#include "JobReader.h"

namespace runner {
namespace {

namespace fs = std::filesystem;

// ".NAME.KIND-PID" beside the target.
fs::path Beside(const fs::path& target, const char* kind) {
  // Staying in the target's parent lets Commit rename instead of copy. For out/run, kind ".new-"
  // and process 41 this gives out/.run.new-41.
  std::string name(1, '.');
  name += target.filename().string();
  name += kind;
  name += std::to_string(getpid());
  return target.parent_path() / name;
}

fs::path Absolute(const fs::path& p) {
  // Links are resolved in the part of the path that exists, so a folder still to be made gets a
  // comparable form too.
  std::error_code ec;
  fs::path a = fs::weakly_canonical(fs::absolute(p, ec), ec);
  return ec ? fs::absolute(p).lexically_normal() : a;
}

// Whether `inner` is `outer` or lies below it.
bool Within(const fs::path& inner, const fs::path& outer) {
  // Compares whole path components, so /a/bc does not count as lying within /a/b.
  auto i = inner.begin();
  for (auto o = outer.begin(); o != outer.end(); ++o, ++i) {
    if (o->empty()) continue;  // a trailing separator
    if (i == inner.end() || *i != *o) return false;
  }
  return true;
}

}  // namespace

void CheckOutputFolder(const Job& job) {
  const fs::path out = Absolute(job.output);
  const std::string head = job.output_origin.where + ": output: " + job.output_text;
  const auto refuse = [&](const std::string& why) { throw JobError(head + " " + why); };

  if (out == out.root_path()) refuse("is the root folder");
  if (Within(Absolute(fs::current_path()), out)) refuse("is the current folder or holds it");
  if (Within(Absolute(job.folder), out)) refuse("is the job's folder or holds it");
  if (job.image && !job.image->pattern && Within(Absolute(job.image->file), out)) refuse("holds the image");
  for (const SocketJob& s : job.sockets)
    if (s.chip == ChipKind::kDump && Within(Absolute(s.dump), out)) refuse("holds a dump the job loads");

  std::error_code ec;
  const fs::file_status st = fs::symlink_status(out, ec);
  if (fs::exists(st)) {
    if (!fs::is_directory(st)) refuse("exists and is not a folder");
    // An existing empty folder is refused too, as it has no marker.
    if (!fs::exists(out / kMarkerFile, ec))
      refuse(std::string("exists and is not a runner's output folder (no ") + kMarkerFile + "); it is left untouched");
  }
  if (!fs::is_directory(out.parent_path(), ec)) refuse("cannot be made: " + out.parent_path().string() + " is not a folder");
}

OutputFolder::OutputFolder(fs::path target) : target_(Absolute(target)) {
  staging_ = Beside(target_, ".new-");
  fs::remove_all(staging_);
  fs::create_directory(staging_);
}

OutputFolder::~OutputFolder() {
  std::error_code ec;
  // The error_code form keeps a failed removal from throwing out of the destructor.
  if (!committed_) fs::remove_all(staging_, ec);
}

std::ofstream OutputFolder::Open(const std::string& name) const {
  return std::ofstream(staging_ / name, std::ios::binary | std::ios::trunc);
}

void OutputFolder::Close(std::ofstream& out, const std::string& name) {
  // Closing flushes the last buffered bytes, so their failure shows here, as does an earlier
  // failed open.
  out.close();
  if (!out && error_.empty()) error_ = "cannot write " + (staging_ / name).string();
}

void OutputFolder::WriteWith(const std::string& name, const std::function<void(std::ostream&)>& write) {
  std::ofstream out = Open(name);
  write(out);
  Close(out, name);
}

void OutputFolder::Write(const std::string& name, const std::string& bytes) {
  WriteWith(name, [&](std::ostream& out) { out.write(bytes.data(), static_cast<std::streamsize>(bytes.size())); });
}

void OutputFolder::Commit() {
  // Written into staging before the swap, so the folder in place has its marker from the start.
  Write(kMarkerFile, "nandalg output folder: replaced whole by the next run\n");
  if (!error_.empty()) throw std::runtime_error(error_);
  std::error_code ec;
  const fs::path old = Beside(target_, ".old-");
  const bool had_old = fs::exists(target_, ec);
  if (had_old) {
    fs::rename(target_, old, ec);
    if (ec) throw std::runtime_error("cannot move " + target_.string() + " aside: " + ec.message());
  }
  fs::rename(staging_, target_, ec);
  if (ec) {
    // A separate code, so that moving the old folder back does not overwrite the error to be
    // reported.
    std::error_code back;
    if (had_old) fs::rename(old, target_, back);
    throw std::runtime_error("cannot put " + target_.string() + " in place: " + ec.message());
  }
  committed_ = true;
  if (had_old) fs::remove_all(old, ec);
}

}  // namespace runner
