// gen_content: writes every file of the content manifest into one folder, with a copy of the
// manifest beside them.
//
//   gen_content --manifest content/manifest --stories tools/content/stories.tsv --out DIR [--jobs
//   N]
//
// Files are made in parallel (the encoders dominate); a bad line or a failed file is reported
// with its name and the rest goes on; the exit status is 1 when anything was reported.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "BitmapFont.h"
#include "Dictionary.h"
#include "ManifestFile.h"
#include "Particles.h"
#include "Pictures.h"
#include "Skeletons.h"
#include "Sounds.h"

namespace fs = std::filesystem;
using namespace content;

namespace {

struct Options {
    std::string manifest, stories, out;
    // hardware_concurrency may return 0 when the count is unknown, so the clamp keeps at least one
    // worker; 16 cores give 8. An explicit --jobs value replaces this and has no upper limit.
    unsigned jobs = std::clamp(std::thread::hardware_concurrency(), 1u, 8u);
};

bool parseOptions(int argc, char** argv, Options& o) {
    // Arguments are taken in pairs, and the condition i + 1 < argc keeps argv[i + 1] in range, so
    // a last flag without a value is not seen here.
    for (int i = 1; i + 1 < argc; i += 2) {
        std::string flag = argv[i], value = argv[i + 1];
        if (flag == "--manifest")
            o.manifest = value;
        else if (flag == "--stories")
            o.stories = value;
        else if (flag == "--out")
            o.out = value;
        else if (flag == "--jobs")
            o.jobs = unsigned(std::max(1, std::atoi(value.c_str())));
        else
            return false;
    }
    // With the program name, complete pairs make argc odd: three pairs give 7. A dangling flag
    // makes it even, and this test turns it down.
    return !o.manifest.empty() && !o.stories.empty() && !o.out.empty() && argc % 2 == 1;
}

// One output to make. run reports failure by returning false; an exception leaving it on a worker
// thread would end the whole program.
struct Job {
    std::string name;
    std::function<bool()> run;
};

// The font page is drawn by the font, together with its glyphs.
bool isFontPage(const Entry& e) {
    return e.kind == "picture" && e.look == "font page";
}

// Turns entries into jobs without running them. The jobs hold pointers into entries and references
// to stories and lines, so the caller must keep all three alive and unchanged until the jobs are
// done.
std::vector<Job> plan(const std::vector<Entry>& entries, const Stories& stories,
                      const StoryLines& lines, const std::string& out, const std::string& work) {
    std::vector<Job> jobs;
    std::set<std::string> names;
    for (const Entry& e : entries) {
        // insert gives false in second when the name is already there, so the first entry wins.
        // Two jobs for one name could otherwise run at the same time.
        if (!names.insert(e.name).second) {
            reportError(e.name, "manifest line " + std::to_string(e.line) + ": listed twice");
            continue;
        }
        // The lambdas copy this pointer, not the Entry; out and work are copied as strings.
        const Entry* entry = &e;
        if (e.kind == "picture") {
            if (!isFontPage(e)) jobs.push_back({e.name, [=] { return writePicture(*entry, out); }});
        } else if (e.kind == "prompt" || e.kind == "sound" || e.kind == "music") {
            jobs.push_back({e.name, [=, &lines] { return writeSound(*entry, out, work, lines); }});
        } else if (e.kind == "particle") {
            jobs.push_back({e.name, [=] { return writeParticle(*entry, out); }});
        } else if (e.kind == "skeleton") {
            jobs.push_back({e.name, [=] { return writeSkeleton(*entry, out); }});
        } else if (e.kind == "atlas") {
            jobs.push_back({e.name, [=] { return writeAtlas(*entry, out); }});
        } else if (e.kind == "dict") {
            jobs.push_back(
                {e.name, [=, &stories] { return writeDictionary(*entry, stories, out); }});
        } else if (e.kind == "font") {
            // A missing page value and a name not found both leave page null, so one message
            // covers both.
            auto pageName = lookValue(e.look, "page");
            const Entry* page = pageName ? findEntry(entries, *pageName) : nullptr;
            if (!page) {
                reportError(e.name, "manifest line " + std::to_string(e.line) +
                                        ": its page=NAME picture is not in the manifest");
                continue;
            }
            jobs.push_back({e.name, [=] { return writeBitmapFont(*entry, *page, out); }});
        } else {
            reportError(e.name, "manifest line " + std::to_string(e.line) + ": unknown kind '" +
                                    e.kind + "'");
        }
    }
    return jobs;
}

// Returns how many jobs gave false. Jobs start in list order but may finish in any order, so none
// may rely on another's output.
int runJobs(const std::vector<Job>& jobs, unsigned threads) {
    std::atomic<size_t> next{0};
    std::atomic<int> failed{0};
    auto worker = [&] {
        // The atomic increment hands each index to one worker only. With 3 jobs and 2 threads, 0,
        // 1 and 2 are handed out, then the workers draw 3 and 4 and stop.
        for (size_t i; (i = next++) < jobs.size();) {
            if (!jobs[i].run()) ++failed;
        }
    };
    std::vector<std::thread> pool;
    for (unsigned t = 0; t < threads; ++t) pool.emplace_back(worker);
    // Joining first makes the count final and ends all use of the locals that worker captured by
    // reference.
    for (auto& t : pool) t.join();
    return failed;
}

}  // namespace

int main(int argc, char** argv) {
    Options options;
    if (!parseOptions(argc, argv, options)) {
        std::fprintf(stderr,
                     "usage: gen_content --manifest FILE --stories FILE --out DIR [--jobs N]\n");
        return 2;
    }
    auto start = std::chrono::steady_clock::now();
    std::vector<Entry> entries = readManifest(options.manifest);
    Stories stories = readStories(options.stories);
    StoryLines lines = englishStoryLines(stories);

    std::error_code ec;
    std::string work = options.out + "/.work";
    // Creates the output folder too, as the parent of .work, so this must come before the manifest
    // copy.
    fs::create_directories(work, ec);
    if (ec) {
        reportError(options.out, "cannot create the folder: " + ec.message());
        return 1;
    }
    fs::copy_file(options.manifest, options.out + "/manifest", fs::copy_options::overwrite_existing,
                  ec);
    // A failed copy is reported but doesn't stop the run; it still makes the exit status 1.
    if (ec) reportError(options.out + "/manifest", "cannot copy the manifest: " + ec.message());

    std::vector<Job> jobs = plan(entries, stories, lines, options.out, work);
    int failed = runJobs(jobs, options.jobs);
    // Must follow runJobs, since sound jobs are given this folder. The result in ec is not
    // checked.
    fs::remove_all(work, ec);

    double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // Entries that plan turned down are in the error count only: 10 entries with one unknown kind
    // make 9 jobs, and if one fails this prints 8 written, 1 failed.
    std::printf("gen_content: %zu entries written in %.1f s, %d failed, %d errors reported\n",
                jobs.size() - size_t(failed), seconds, failed, errorCount());
    return errorCount() == 0 ? 0 : 1;
}
