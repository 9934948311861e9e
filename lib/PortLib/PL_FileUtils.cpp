/*
 * Predicts whether an item could be deleted, and checks texts meant as file names. CanDeleteFile
 * opens the item's parent folder and passes the item to CheckEntry, which works relative to open
 * folder descriptors, looks inside a folder before judging the folder itself, and stops at the
 * first obstacle. One Context carries the user's identity, the failure set and the mount answers
 * through a call. The name checks are independent of all this.
 */
#include "PL_FileUtils.h"

#include "PL_FileTree.h"
#include "PL_PathEncoding.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace {

constexpr unsigned kStatxWanted = STATX_TYPE | STATX_MODE | STATX_UID | STATX_GID | STATX_MNT_ID;
constexpr uint64_t kUndeletable = STATX_ATTR_IMMUTABLE | STATX_ATTR_APPEND;

// One step of the path being checked; the text is only formed for a failure.
struct PathLink
{
    // Points into the caller's stack frame, so a link is valid only while the check of its parent
    // is still running.
    const PathLink* parent = nullptr;
    std::string_view name;
    const UT_String* text = nullptr;
};

// Climbs to the nearest link that has a text and appends names on the way back: text "/x/a" with
// children "b" and "c" gives "/x/a/b/c". A link without a text must have a parent.
UT_String PathText(const PathLink& link)
{
    if (link.text)
        return *link.text;
    UT_String text = PathText(*link.parent);
    text.push_back(u'/');
    text.append(PL_PathEncoding::FromUtf8Lossy(link.name));
    return text;
}

struct Folder
{
    int fd = -1;
    struct statx info = {};
    // -1 until AllowsRemoval has worked it out, then 0 or 1, so a folder with many entries is
    // judged once.
    int allowsRemoval = -1;
};

struct Context
{
    uid_t euid = geteuid();
    gid_t egid = getegid();
    std::vector<gid_t> groups;
    std::set<PL_FileSpec>* failures = nullptr;
    // Mount key and whether that mount is read-only; saves a statvfs call for each further item on
    // the same mount.
    std::vector<std::pair<uint64_t, bool>> readOnlyMounts;
};

std::vector<gid_t> SupplementaryGroups()
{
    std::vector<gid_t> groups;
    const int count = getgroups(0, nullptr);
    if (count > 0) {
        groups.resize(static_cast<size_t>(count));
        const int got = getgroups(count, groups.data());
        // Cut to the number really filled in; leftover zeros would otherwise count as membership
        // of group 0.
        groups.resize(got > 0 ? static_cast<size_t>(got) : 0);
    }
    return groups;
}

uint64_t MountKey(const struct statx& info)
{
    if (info.stx_mask & STATX_MNT_ID)
        return info.stx_mnt_id;
    // Used when the kernel reports no mount ID. The top bit keeps device numbers from matching a
    // mount ID in the same cache.
    return (uint64_t {1} << 63) | makedev(info.stx_dev_major, info.stx_dev_minor);
}

bool Refuse(Context& context, const PathLink& link)
{
    if (context.failures)
        context.failures->insert(PL_FileSpec(PathText(link)));
    // Always false, so callers can record the obstacle and fail in one statement.
    return false;
}

bool InGroup(const Context& context, gid_t gid)
{
    return gid == context.egid || std::find(context.groups.begin(), context.groups.end(), gid) != context.groups.end();
}

// Whether entries may be unlinked from the folder: write and search
// permission for the class the user falls in (the super-user needs none),
// and no immutable or append-only flag on the folder.
bool AllowsRemoval(const Context& context, Folder& folder)
{
    if (folder.allowsRemoval < 0) {
        const struct statx& info = folder.info;
        bool allowed = (info.stx_attributes & kUndeletable) == 0;
        if (allowed && context.euid != 0) {
            // Only one class counts, owner before group before others, even if a later one grants
            // more. For the owner of a 0575 folder the bits are 5, and 5 & 3 is 1, so removal is
            // refused although the group has 7.
            unsigned bits = info.stx_mode & 07;
            if (info.stx_uid == context.euid)
                bits = (info.stx_mode >> 6) & 07;
            else if (InGroup(context, info.stx_gid))
                bits = (info.stx_mode >> 3) & 07;
            allowed = (bits & 03) == 03;
        }
        folder.allowsRemoval = allowed ? 1 : 0;
    }
    return folder.allowsRemoval == 1;
}

// A sticky folder the user does not own lets him remove only his own items.
bool PassesStickyRule(const Context& context, const Folder& folder, const struct statx& item)
{
    if (context.euid == 0 || !(folder.info.stx_mode & S_ISVTX) || folder.info.stx_uid == context.euid)
        return true;
    return item.stx_uid == context.euid;
}

bool IsOnReadOnlyMount(Context& context, const Folder& folder, const struct statx& item, const char* name)
{
    const uint64_t key = MountKey(item);
    for (const auto& [mount, readOnly] : context.readOnlyMounts) {
        if (mount == key)
            return readOnly;
    }
    struct statvfs vfs;
    bool known;
    if (key == MountKey(folder.info)) {
        known = fstatvfs(folder.fd, &vfs) == 0;
    } else {
        // The item is a mount point of its own.
        const int fd = openat(folder.fd, name, O_PATH | O_NOFOLLOW | O_CLOEXEC);
        known = fd >= 0 && fstatvfs(fd, &vfs) == 0;
        if (fd >= 0)
            close(fd);
    }
    // A mount that cannot be queried counts as read-only, so doubt ends in a refusal. The test
    // order also keeps vfs from being read unfilled.
    const bool readOnly = !known || (vfs.f_flag & ST_RDONLY);
    context.readOnlyMounts.emplace_back(key, readOnly);
    return readOnly;
}

// Judges one entry of an open folder. Contents come first, then the entry's own removal, which
// depends on the folder holding it and not on the entry's permission bits. Each level keeps a
// descriptor open, so the depth limit bounds both the stack and the open files.
bool CheckEntry(Context& context, Folder& folder, const PathLink& link, bool recursive, int depth)
{
    const std::string name(link.name);
    struct statx info;
    if (statx(folder.fd, name.c_str(), AT_SYMLINK_NOFOLLOW | AT_NO_AUTOMOUNT, kStatxWanted, &info) != 0)
        return Refuse(context, link);

    if (S_ISDIR(info.stx_mode)) {
        if (depth >= PL_FileTree::kMaxDepth)
            return Refuse(context, link);
        Folder sub;
        sub.fd = openat(folder.fd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (sub.fd < 0)
            return Refuse(context, link);
        sub.info = info;
        std::vector<std::string> names;
        bool passed = PL_FileTree::ReadFolderNames(sub.fd, names) == 0;
        if (!passed) {
            Refuse(context, link);
        } else if (recursive) {
            // The entry that fails records itself; its folders stay unrecorded.
            for (const std::string& entry : names) {
                const PathLink child {&link, entry, nullptr};
                if (!CheckEntry(context, sub, child, true, depth + 1)) {
                    close(sub.fd);
                    return false;
                }
            }
        } else if (!names.empty()) {
            // Without recursion a folder must be empty, as rmdir demands. The result is kept
            // instead of returned so that sub.fd is closed first.
            passed = Refuse(context, link);
        }
        close(sub.fd);
        if (!passed)
            return false;
    }

    if (!AllowsRemoval(context, folder) || !PassesStickyRule(context, folder, info)
        || (info.stx_attributes & kUndeletable) || IsOnReadOnlyMount(context, folder, info, name.c_str()))
        return Refuse(context, link);
    return true;
}

bool HoldsAnyOf(const UT_String& text, std::u16string_view set)
{
    return text.find_first_of(set.data(), 0, set.size()) != UT_String::npos;
}

} // namespace

bool CanDeleteFile(const PL_FileSpec& item, bool recursive, std::set<PL_FileSpec>* failures)
{
    Context context;
    context.failures = failures;
    const PathLink top {nullptr, {}, &item.GetFilePath()};
    const std::string path = item.GetUTF8Path();
    std::string folderPath, name;
    if (path.empty() || !PL_FileTree::SplitPath(path, folderPath, name))
        return Refuse(context, top);

    Folder folder;
    folder.fd = open(folderPath.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder.fd < 0)
        return Refuse(context, top);
    bool result;
    // The empty path makes statx describe the opened descriptor itself, so the permissions belong
    // to the same folder even if its path is changed meanwhile.
    if (statx(folder.fd, "", AT_EMPTY_PATH, kStatxWanted, &folder.info) != 0) {
        result = Refuse(context, top);
    } else {
        if (context.euid != 0)
            context.groups = SupplementaryGroups();
        // Carries the item's full text, so PathText stops here, while name is what the system
        // calls use relative to the parent.
        const PathLink link {nullptr, name, &item.GetFilePath()};
        result = CheckEntry(context, folder, link, recursive, 0);
    }
    close(folder.fd);
    return result;
}

bool ValidateKVOName(const UT_String& name)
{
    static constexpr char16_t kRefused[] = {u'\\', u'/', u':', u'*', u'?', u'"', u'<', u'>', u'|', u'\0'};
    // The explicit size keeps the final NUL in the set; a view made from the pointer alone would
    // end before it.
    return name.size() <= 255 && name != u"." && name != u".."
        && !HoldsAnyOf(name, std::u16string_view(kRefused, std::size(kRefused)));
}

bool ValidateFileName(const UT_String& name)
{
    return ValidateKVOName(name);
}
