<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN">
<context>
    <name>ErrorText</name>
    <message>
        <source>The operation completed successfully.</source>
        <translation>操作成功完成。</translation>
    </message>
    <message>
        <source>No cryptographic provider of the requested type and name is available. Choose another algorithm.</source>
        <translation>没有所请求类型和名称的加密服务提供程序。请选择其他算法。</translation>
    </message>
    <message>
        <source>The cryptographic provider does not offer the requested hash algorithm. Choose another algorithm.</source>
        <translation>加密服务提供程序不支持所请求的哈希算法。请选择其他算法。</translation>
    </message>
    <message>
        <source>The hash object or provider is not valid: it was never created or has already been released.</source>
        <translation>哈希对象或提供程序无效：它从未创建，或已被释放。</translation>
    </message>
    <message>
        <source>The hash value has already been taken, so no more data can be added to this hash. Start a new computation.</source>
        <translation>已取得哈希值，无法再向此哈希添加数据。请开始新的计算。</translation>
    </message>
    <message>
        <source>The buffer is too small for the hash value.</source>
        <translation>缓冲区太小，无法容纳哈希值。</translation>
    </message>
    <message>
        <source>The hash library could not process the data. Try again; if it happens again, reinstall the program&apos;s libraries.</source>
        <translation>哈希库无法处理这些数据。请重试；如果问题再次出现，请重新安装本程序的库。</translation>
    </message>
    <message>
        <source>The chosen item is a pipe, a socket or a character device, not a file that can be read to its end. Choose a regular file.</source>
        <translation>所选项目是管道、套接字或字符设备，而不是可以读到末尾的文件。请选择普通文件。</translation>
    </message>
    <message>
        <source>Another program is writing to the file and has locked it. Wait until it has finished or close it, then try again.</source>
        <translation>另一个程序正在写入该文件并已将其锁定。请等待它完成或将其关闭，然后重试。</translation>
    </message>
    <message>
        <source>The reading of the file was stopped while it waited for the medium.</source>
        <translation>读取文件时在等待介质期间被停止。</translation>
    </message>
    <message>
        <source>The file was changed while it was read, so its digest would be of contents it never had. Compute it again once nothing writes to it.</source>
        <translation>文件在读取期间被更改，因此其摘要将对应于它从未有过的内容。请在没有程序写入该文件后重新计算。</translation>
    </message>
    <message>
        <source>The file does not exist. Check its name and folder, then choose it again.</source>
        <translation>文件不存在。请检查其名称和文件夹，然后重新选择。</translation>
    </message>
    <message>
        <source>You do not have permission to read the file. Ask its owner for read access or choose another file.</source>
        <translation>您没有读取该文件的权限。请向其所有者申请读取权限，或选择其他文件。</translation>
    </message>
    <message>
        <source>The operation is not permitted on this file. Choose another file or ask the system&apos;s administrator.</source>
        <translation>不允许对此文件执行该操作。请选择其他文件，或咨询系统管理员。</translation>
    </message>
    <message>
        <source>The chosen item is a folder, not a file. Choose a file.</source>
        <translation>所选项目是文件夹，而不是文件。请选择文件。</translation>
    </message>
    <message>
        <source>A part of the file&apos;s path is not a folder. Check the path and choose the file again.</source>
        <translation>文件路径的某一部分不是文件夹。请检查路径，然后重新选择文件。</translation>
    </message>
    <message>
        <source>The file&apos;s name or path is too long. Move or rename the file, then try again.</source>
        <translation>文件名或路径太长。请移动文件或为其重命名，然后重试。</translation>
    </message>
    <message>
        <source>The file&apos;s path contains too many symbolic links. Check the path.</source>
        <translation>文件路径包含太多符号链接。请检查路径。</translation>
    </message>
    <message>
        <source>There is not enough memory to complete the operation. Close other programs, then try again.</source>
        <translation>内存不足，无法完成该操作。请关闭其他程序，然后重试。</translation>
    </message>
    <message>
        <source>The file could not be read because of an input/output error. Check the disk or the medium, then try again.</source>
        <translation>由于输入/输出错误，无法读取文件。请检查磁盘或介质，然后重试。</translation>
    </message>
    <message>
        <source>The file is temporarily unavailable. Wait a moment, then try again.</source>
        <translation>文件暂时不可用。请稍候，然后重试。</translation>
    </message>
    <message>
        <source>Too many files are open in the program. Close some files, then try again.</source>
        <translation>程序中打开的文件过多。请关闭一些文件，然后重试。</translation>
    </message>
    <message>
        <source>Too many files are open on the system. Close some programs, then try again.</source>
        <translation>系统中打开的文件过多。请关闭一些程序，然后重试。</translation>
    </message>
    <message>
        <source>The device behind the file is not available. Check that it is connected, then try again.</source>
        <translation>文件所在的设备不可用。请检查它是否已连接，然后重试。</translation>
    </message>
    <message>
        <source>The file is too large to be opened.</source>
        <translation>文件太大，无法打开。</translation>
    </message>
    <message>
        <source>The file is on a network share that is no longer available. Reconnect the share, then try again.</source>
        <translation>文件位于已不可用的网络共享上。请重新连接该共享，然后重试。</translation>
    </message>
    <message>
        <source>The file cannot be read in this way. Choose a regular file.</source>
        <translation>无法以这种方式读取该文件。请选择普通文件。</translation>
    </message>
    <message>
        <source>The file is not open. Choose the file again.</source>
        <translation>文件未打开。请重新选择该文件。</translation>
    </message>
    <message>
        <source>The file is busy. Wait until the program using it has finished, then try again.</source>
        <translation>文件正忙。请等待正在使用它的程序完成，然后重试。</translation>
    </message>
    <message>
        <source>An unknown error has occurred (code %1).</source>
        <translation>发生未知错误（代码 %1）。</translation>
    </message>
</context>
<context>
    <name>MessageBoxWindow</name>
    <message>
        <source>&amp;Copy</source>
        <translation>复制(&amp;C)</translation>
    </message>
    <message>
        <source>Select All</source>
        <translation>全选</translation>
    </message>
</context>
<context>
    <name>TfrmMain</name>
    <message>
        <source>&amp;Compute</source>
        <translation>计算(&amp;C)</translation>
    </message>
    <message>
        <source>%1 ms</source>
        <translation>%1 ms</translation>
    </message>
    <message>
        <source>Out of memory</source>
        <translation>内存不足</translation>
    </message>
    <message>
        <source>Cancelled by the user.</source>
        <translation>已被用户取消。</translation>
    </message>
    <message>
        <source>Unknown error has occurred.<byte value="xd"/>
Extended information: 0x%1</source>
        <translation>发生未知错误。<byte value="xd"/>
扩展信息：0x%1</translation>
    </message>
    <message>
        <source>Error</source>
        <translation>错误</translation>
    </message>
    <message>
        <source>Do you want to cancel the operation?</source>
        <translation>是否要取消该操作？</translation>
    </message>
    <message>
        <source>Question</source>
        <translation>问题</translation>
    </message>
</context>
<context>
    <name>platform::desktop::WindowFrame</name>
    <message>
        <source>Minimize</source>
        <translation>最小化</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>关闭</translation>
    </message>
</context>
</TS>
