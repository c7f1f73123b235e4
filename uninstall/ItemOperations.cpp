#include "uninstall/ItemOperations.h"

#include "platform/HeldFolders.h"

namespace {

bool DeleteByName(const Item& item) { return SysDeleteFile(item.Path); }
bool RemoveByName(const Item& item) { return SysRemoveDirectory(item.Path); }
// A read changes nothing, and a link to a folder shows as one by its name
// wherever the system shows it at all.
uint32_t ReadByName(const Item& item) { return SysGetFileAttributes(item.Path); }
bool ClearByName(const Item& item) { return SysSetFileAttributes(item.Path, 0); }

bool DeleteInFolder(const Item& item) { return SysDeleteFileAt(item.Folder, item.Name); }
bool RemoveInFolder(const Item& item) { return SysRemoveDirectoryAt(item.Folder, item.Name); }
bool ClearInFolder(const Item& item) { return ClearAttributesAt(item.Folder, item.Name); }

}  // namespace

const ItemOperations ItemsByName = {DeleteByName, RemoveByName, ReadByName, ClearByName};
const ItemOperations ItemsInHeldFolders = {DeleteInFolder, RemoveInFolder, ReadByName,
                                           ClearInFolder};
