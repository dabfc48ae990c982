/* The termination callback registry: up to 8192 callbacks in blocks of 256 slots, each
   block allocated when its first slot is taken. Registration is lock-free (atomic count,
   compare-and-exchange for a new block), so it may happen on any thread. */
#include <rt/mem.h>
#include <rt/nocrt.h>

typedef void (*PFNRTATEXIT)(void);

static constexpr uint32_t kcBlocks = RTATEXIT_MAX_CALLBACKS / RTATEXIT_BLOCK_SLOTS;
static_assert(kcBlocks == 32, "32 blocks of 256 slots");
static_assert(sizeof(PFNRTATEXIT) * RTATEXIT_BLOCK_SLOTS == 1024 || sizeof(void *) != 4, "a block is 1024 bytes");

static PFNRTATEXIT *volatile g_apBlocks[kcBlocks];
static uint32_t volatile g_cSlotsUsed = 0;

extern "C" int rtAtExitRegister(PFNRTATEXIT pfn)
{
    uint32_t const iSlot = __atomic_fetch_add(&g_cSlotsUsed, 1, __ATOMIC_SEQ_CST);
    if (iSlot >= RTATEXIT_MAX_CALLBACKS)
    {
        __atomic_fetch_sub(&g_cSlotsUsed, 1, __ATOMIC_SEQ_CST);
        return -1;
    }

    uint32_t const iBlock = iSlot / RTATEXIT_BLOCK_SLOTS;
    PFNRTATEXIT *paSlots = __atomic_load_n(&g_apBlocks[iBlock], __ATOMIC_ACQUIRE);
    if (!paSlots)
    {
        PFNRTATEXIT *paNew = (PFNRTATEXIT *)RTMemAllocZ(sizeof(PFNRTATEXIT) * RTATEXIT_BLOCK_SLOTS);
        if (!paNew)
            return -1; /* the slot stays empty */
        PFNRTATEXIT *paExpected = nullptr;
        if (__atomic_compare_exchange_n(&g_apBlocks[iBlock], &paExpected, paNew, false, __ATOMIC_ACQ_REL,
                                        __ATOMIC_ACQUIRE))
            paSlots = paNew;
        else
        {
            RTMemFree(paNew); /* another thread installed the block first */
            paSlots = paExpected;
        }
    }
    __atomic_store_n(&paSlots[iSlot % RTATEXIT_BLOCK_SLOTS], pfn, __ATOMIC_RELEASE);
    return 0;
}

extern "C" void rtAtExitRunCallbacks(void)
{
    uint32_t iSlot = __atomic_load_n(&g_cSlotsUsed, __ATOMIC_ACQUIRE);
    if (iSlot > RTATEXIT_MAX_CALLBACKS)
        iSlot = RTATEXIT_MAX_CALLBACKS;
    while (iSlot > 0)
    {
        uint32_t const iBlock = (iSlot - 1) / RTATEXIT_BLOCK_SLOTS;
        PFNRTATEXIT *paSlots = __atomic_load_n(&g_apBlocks[iBlock], __ATOMIC_ACQUIRE);
        if (!paSlots)
        {
            iSlot = iBlock * RTATEXIT_BLOCK_SLOTS; /* a missing block has nothing to run */
            continue;
        }
        iSlot--;
        /* Lowering the count first makes a re-entered run start below this slot. */
        __atomic_store_n(&g_cSlotsUsed, iSlot, __ATOMIC_RELEASE);
        PFNRTATEXIT pfn = __atomic_exchange_n(&paSlots[iSlot % RTATEXIT_BLOCK_SLOTS], (PFNRTATEXIT)nullptr,
                                              __ATOMIC_ACQ_REL);
        if (pfn)
            pfn();
    }
    __atomic_store_n(&g_cSlotsUsed, 0U, __ATOMIC_RELEASE);
}

extern "C" uint32_t rtAtExitCount(void)
{
    return __atomic_load_n(&g_cSlotsUsed, __ATOMIC_ACQUIRE);
}
