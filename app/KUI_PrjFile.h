#pragma once

#include "PL_FilePath.h"
#include "UT_String.h"

#include <map>

// A packed project file and the working folder it is unpacked into (the
// unpack cache's folder for its path), with the table of the project's added
// files (thumbnail, template, colour pots) kept in "AddedFiles/" and listed
// in "addedFilesInfo.afi". A value: copies share the same working folder.
class KUI_PrjFile
{
public:
    // For an existing file the working folder is found (unpacked when
    // needed) and the added-file table read; otherwise, when asked, an empty
    // working folder is reserved for the path.
    explicit KUI_PrjFile(const UT_String& path = UT_String(), bool reserveWorkingFolder = false);
    virtual ~KUI_PrjFile();
    KUI_PrjFile(const KUI_PrjFile&) = default;
    KUI_PrjFile& operator=(const KUI_PrjFile&) = default;

    // A descriptor for `path` with a new, empty working folder whatever the
    // path holds now: what is saved there replaces the file as a whole.
    static void ReserveFreshWorkingFolder(const UT_String& path);

    bool operator==(const KUI_PrjFile& other) const;

    PL_FileSpec AsFileSpec() const;
    const UT_String& filePath() const { return m_path; }
    // Ends with "/"; empty when it cannot be made or the file not unpacked.
    UT_String workingFolder() const;
    // The working folder's "AddedFiles/", made when missing; empty when it
    // cannot be.
    UT_String addedFilesFolder() const;

    bool GetFile(const UT_String& identifier, UT_String& path) const;
    // Registers an existing, readable file of the added-files folder under
    // `identifier`, renaming it to identifier + "." + its suffix first.
    bool AddFile(const UT_String& identifier, const UT_String& filePath);
    const std::map<UT_String, UT_String>& GetAddedFiles() const { return m_addedFiles; }

    // A missing or malformed list gives an empty table; entries naming
    // files outside the added-files folder, or no readable file, are left out.
    void LoadAddedFilesInfo();
    bool SaveAddedFilesInfo() const;
    // Writes the list and packs the working folder into the file; a failure
    // says so and leaves the old file whole.
    bool Save();

    // A path with the project extension naming an existing file.
    virtual bool IsValid() const;

    static constexpr const char* kAddedFilesInfo = "addedFilesInfo.afi";

protected:
    UT_String m_path;
    std::map<UT_String, UT_String> m_addedFiles;
};

// A project file as project lists show it: with its thumbnail and template.
class KUI_PreviewPrjFile : public KUI_PrjFile
{
public:
    using KUI_PrjFile::KUI_PrjFile;

    static const UT_String _ktemplateId;
    static const UT_String _kthumbnailId;

    UT_String templateFilePath() const;
    // The error image when the project has no thumbnail.
    UT_String thumbnailFilePath() const;
    bool SetTemplateFilePath(const UT_String& path) { return AddFile(_ktemplateId, path); }
    bool SetThumbnailFilePath(const UT_String& path) { return AddFile(_kthumbnailId, path); }

    // Also needs a registered template.
    bool IsValid() const override;
};
