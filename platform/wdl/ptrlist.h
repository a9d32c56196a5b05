/*
 * Keeps raw pointers in a vector and decides ownership per call: an item is deleted only when
 * Delete or Empty is told to, so destroying the list frees none of them.
 */
#pragma once
// Stand-in for the WDL pointer list: an ordered list of pointers that can
// optionally own (delete) what it holds.
#include <vector>

template <class T>
class WDL_PtrList
{
public:
  WDL_PtrList() = default;
  WDL_PtrList(const WDL_PtrList&) = delete;
  WDL_PtrList& operator=(const WDL_PtrList&) = delete;

  int GetSize() const { return static_cast<int>(mItems.size()); }
  T* Get(int index) const { return index >= 0 && index < GetSize() ? mItems[static_cast<size_t>(index)] : nullptr; }
  T* Add(T* item) { mItems.push_back(item); return item; }
  T* Insert(int index, T* item)
  {
    // An index outside 0 to GetSize() appends: with 3 items, both 7 and -1 become 3.
    if (index < 0 || index > GetSize()) index = GetSize();
    mItems.insert(mItems.begin() + index, item);
    return item;
  }
  int Find(const T* item) const
  {
    for (int i = 0; i < GetSize(); ++i)
      if (mItems[static_cast<size_t>(i)] == item) return i;
    return -1;
  }
  void Delete(int index, bool deleteItem = false)
  {
    if (index < 0 || index >= GetSize()) return;
    // Copied out first, because erase moves the later pointers down over this slot.
    T* item = mItems[static_cast<size_t>(index)];
    mItems.erase(mItems.begin() + index);
    if (deleteItem) delete item;
  }
  void Empty(bool deleteItems = false)
  {
    if (deleteItems)
      for (T* item : mItems) delete item;
    mItems.clear();
  }

private:
  std::vector<T*> mItems;
};
