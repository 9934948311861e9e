/*
 * Chooses the descriptor class for a file by comparing its extension with the known kinds, without
 * regard to the file's content.
 */
#include "DD_DragFileDescriptor.h"

#include "BM_System.h"
#include "MMX_Util.h"
#include "UT_Config.h"
#include "UT_ConfigKeys.h"

DD_DEFINE_DESCRIPTOR_TYPE(DD_DragFileDescriptor);
DD_DEFINE_DESCRIPTOR_TYPE(DD_DragImageFileDescriptor);
DD_DEFINE_DESCRIPTOR_TYPE(DD_DragSoundFileDescriptor);
DD_DEFINE_DESCRIPTOR_TYPE(DD_DragMovieFileDescriptor);
DD_DEFINE_DESCRIPTOR_TYPE(DD_DragTemplateFileDescriptor);
DD_DEFINE_DESCRIPTOR_TYPE(DD_DragCatalogFileDescriptor);

namespace {

UT_String TemplateExtension()
{
    // Looked up at each call rather than cached; "kvt" stands in when there is no configuration
    // instance.
    const UT_Config* config = UT_Config::Instance();
    return config ? config->GetConfig(UT_ConfigKey::kTemplateExtension) : UT_String(u"kvt");
}

} // namespace

DD_DragFileDescriptor* DD_DragFileDescriptor::CreateFileDescriptor(const UT_String& extension)
{
    // The template test must stay first: an extension configured for templates then wins even when
    // the bitmap or sound library supports it too.
    if (UT_CompareNoCase(extension, TemplateExtension()) == 0)
        return new DD_DragTemplateFileDescriptor;
    if (BM_System::IsFormatSupported(extension))
        return new DD_DragImageFileDescriptor;
    if (MMX_Util::IsFormatSupported(extension))
        return new DD_DragSoundFileDescriptor;
    if (UT_CompareNoCase(extension, UT_String(u"swf")) == 0)
        return new DD_DragMovieFileDescriptor;
    return nullptr;
}
