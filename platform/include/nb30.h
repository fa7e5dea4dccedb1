/* NetBIOS through netapi32's Netbios: the network control block, the LANA
 * list and the adapter status that NCBASTAT answers. */
#pragma once
#include <windows.h>

#define NCBNAMSZ 16
#define MAX_LANA 254

/* Commands (ncb_command). */
#define NCBRESET 0x32
#define NCBASTAT 0x33
#define NCBENUM 0x37

/* Answers (ncb_retcode and the function's result). */
#define NRC_GOODRET 0x00
#define NRC_BUFLEN 0x01
#define NRC_ILLCMD 0x03
#define NRC_BRIDGE 0x23
#define NRC_ENVNOTDEF 0x34
#define NRC_SYSTEM 0x40

/* With 8-byte pointers the compiler pads before ncb_buffer (offset 8), ncb_post (56) and ncb_event
   (88), which gives 96 bytes. The 18 reserved bytes belong to that 64-bit layout, so resizing them
   moves ncb_event. */
typedef struct _NCB {
    UCHAR ncb_command;
    UCHAR ncb_retcode;
    UCHAR ncb_lsn;
    UCHAR ncb_num;
    PUCHAR ncb_buffer;
    WORD ncb_length;
    UCHAR ncb_callname[NCBNAMSZ];
    UCHAR ncb_name[NCBNAMSZ];
    UCHAR ncb_rto;
    UCHAR ncb_sto;
    void(CALLBACK *ncb_post)(struct _NCB *);
    UCHAR ncb_lana_num;
    UCHAR ncb_cmd_cplt;
    UCHAR ncb_reserve[18];
    HANDLE ncb_event;
} NCB, *PNCB;

typedef struct _LANA_ENUM {
    UCHAR length;
    /* 255 slots, so that a full UCHAR count fits: the largest length, 255, uses indexes 0 to 254. */
    UCHAR lana[MAX_LANA + 1];
} LANA_ENUM, *PLANA_ENUM;

/* The members fall on their natural alignment without padding, 60 bytes in total. In an NCBASTAT
   answer name_count name records follow this block, so ncb_buffer must have room beyond the 60
   bytes. */
typedef struct _ADAPTER_STATUS {
    UCHAR adapter_address[6];
    UCHAR rev_major;
    UCHAR reserved0;
    UCHAR adapter_type;
    UCHAR rev_minor;
    WORD duration;
    WORD frmr_recv;
    WORD frmr_xmit;
    WORD iframe_recv_err;
    WORD xmit_aborts;
    DWORD xmit_success;
    DWORD recv_success;
    WORD iframe_xmit_err;
    WORD recv_buff_unavail;
    WORD t1_timeouts;
    WORD ti_timeouts;
    DWORD reserved1;
    WORD free_ncbs;
    WORD max_cfg_ncbs;
    WORD max_ncbs;
    WORD xmit_buf_unavail;
    WORD max_dgram_size;
    WORD pending_sess;
    WORD max_cfg_sess;
    WORD max_sess;
    WORD max_sess_pkt_size;
    WORD name_count;
} ADAPTER_STATUS, *PADAPTER_STATUS;

PDAPI UCHAR APIENTRY Netbios(PNCB pncb);
