/*
 * Ties the art library's node classes to the numeric ids and names under which the class registry
 * knows them. The ids are static members, defined here once for the program; the names are passed
 * on when TB_InstallPersistentClasses builds the registration objects.
 */
#include "TB_PersistentClasses.h"

#include "CPersistentType.h"
#include "DB_ClassIds.h"
#include "TB_CatalogRootNode.h"
#include "TB_ImageFileNode.h"
#include "TB_MovieFileNode.h"
#include "TB_SoundFileNode.h"
#include "TB_ZarvexTemplate.h"

// A full specialisation of a static member is an ordinary definition, so it belongs in one source
// file and not in a header.
template <> const uint16_t CPersistentType<TB_CatalogRootNode>::s_id = DB_ClassId::TB_CatalogRootNode;
template <> const uint16_t CPersistentType<TB_CatalogNode>::s_id = DB_ClassId::TB_CatalogNode;
template <> const uint16_t CPersistentType<TB_MovieFileNode>::s_id = DB_ClassId::TB_MovieFileNode;
template <> const uint16_t CPersistentType<TB_SoundFileNode>::s_id = DB_ClassId::TB_SoundFileNode;
template <> const uint16_t CPersistentType<TB_ZarvexTemplate>::s_id = DB_ClassId::TB_ZarvexTemplate;
template <> const uint16_t CPersistentType<TB_ImageFileNode>::s_id = DB_ClassId::TB_ImageFileNode;

void TB_InstallPersistentClasses()
{
    // Function-local statics are constructed on the first call alone, which makes a repeated call
    // harmless, and they last until the program ends.
    static CPersistentType<TB_CatalogRootNode> rootType(DB_ClassName::TB_CatalogRootNode);
    static CPersistentType<TB_CatalogNode> folderType(DB_ClassName::TB_CatalogNode);
    static CPersistentType<TB_MovieFileNode> movieType(DB_ClassName::TB_MovieFileNode);
    static CPersistentType<TB_SoundFileNode> soundType(DB_ClassName::TB_SoundFileNode);
    static CPersistentType<TB_ZarvexTemplate> templateType(DB_ClassName::TB_ZarvexTemplate);
    static CPersistentType<TB_ImageFileNode> imageType(DB_ClassName::TB_ImageFileNode);
}
