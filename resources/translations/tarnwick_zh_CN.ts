<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN" sourcelanguage="en">
<context>
    <name>Tarnwick</name>
    <message>
        <source>Lflag</source>
        <translation>zh</translation>
    </message>
    <message>
        <source>Tarnwick</source>
        <translation>Tarnwick</translation>
    </message>
    <message>
        <source>Scan</source>
        <translation>扫描</translation>
    </message>
    <message>
        <source>Stop</source>
        <translation>停止</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>删除</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
    <message>
        <source>Confirm</source>
        <translation>确定</translation>
    </message>
    <message>
        <source>Choose</source>
        <translation>选择</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>确定</translation>
    </message>
    <message>
        <source>Back</source>
        <translation>返回</translation>
    </message>
    <message>
        <source>Scan Results</source>
        <translation>扫描结果</translation>
    </message>
    <message>
        <source>Free up space in your Downloads folder.</source>
        <translation>释放“下载”文件夹占用的空间。</translation>
    </message>
    <message>
        <source>Downloads</source>
        <translation>下载</translation>
    </message>
    <message>
        <source>Images</source>
        <translation>图片</translation>
    </message>
    <message>
        <source>Movies</source>
        <translation>视频</translation>
    </message>
    <message>
        <source>Music</source>
        <translation>音乐</translation>
    </message>
    <message>
        <source>Archives</source>
        <translation>压缩文件</translation>
    </message>
    <message>
        <source>Folders</source>
        <translation>文件夹</translation>
    </message>
    <message>
        <source>PDF Documents</source>
        <translation>PDF 文档</translation>
    </message>
    <message>
        <source>Other</source>
        <translation>其他</translation>
    </message>
    <message>
        <source>Recent</source>
        <translation>最近使用</translation>
    </message>
    <message>
        <source>Old Files</source>
        <translation>旧文件</translation>
    </message>
    <message>
        <source>Large Files</source>
        <translation>大文件</translation>
    </message>
    <message>
        <source>Empty Folders</source>
        <translation>空文件夹</translation>
    </message>
    <message>
        <source>Small Files</source>
        <translation>小文件</translation>
    </message>
    <message>
        <source>Pictures</source>
        <translation>图片</translation>
    </message>
    <message>
        <source>Audio</source>
        <translation>音频</translation>
    </message>
    <message>
        <source>PDF</source>
        <translation>PDF</translation>
    </message>
    <message>
        <source>Others</source>
        <translation>其他</translation>
    </message>
    <message>
        <source>Bytes</source>
        <translation>字节</translation>
    </message>
    <message>
        <source>Zero bytes</source>
        <translation>0 字节</translation>
    </message>
    <message>
        <source>item</source>
        <translation>项</translation>
    </message>
    <message>
        <source>items</source>
        <translation>项</translation>
    </message>
    <message>
        <source>No Items</source>
        <translation>没有项目</translation>
    </message>
    <message>
        <source>Scanning other folders now.</source>
        <translation>正在扫描其他文件夹。</translation>
    </message>
    <message>
        <source>Please try again later.</source>
        <translation>请稍后再试。</translation>
    </message>
    <message>
        <source>No selected files to delete.</source>
        <translation>未选择要删除的文件。</translation>
    </message>
    <message>
        <source>Are you sure to delete the selected files?</source>
        <translation>确定要删除所选文件吗？</translation>
    </message>
    <message>
        <source>The files will be deleted immediately, freeing %1 of storage. You can’t undo this action.</source>
        <translation>这些文件将被立即删除，释放 %1 的存储空间。此操作无法撤销。</translation>
    </message>
    <message>
        <source>The files will be deleted immediately, freeing %1 of storage. You can't undo this action.</source>
        <translation>这些文件将被立即删除，释放 %1 的存储空间。此操作无法撤销。</translation>
    </message>
    <message>
        <source>The operation failed because no item was selected.</source>
        <translation>未选择任何项目，操作失败。</translation>
    </message>
    <message>
        <source>Scanning progress: %1%</source>
        <translation>扫描进度：%1%</translation>
    </message>
    <message>
        <source>Could not list</source>
        <translation>无法读取文件夹内容</translation>
    </message>
    <message>
        <source>Could not remove</source>
        <translation>无法删除</translation>
    </message>
    <message>
        <source>Could not move</source>
        <translation>无法移动</translation>
    </message>
    <message>
        <source>Some folders could not be read, so these results are incomplete:</source>
        <translation>部分文件夹无法读取，因此结果不完整：</translation>
    </message>
    <message>
        <source>Tarnwick&apos;s settings file was damaged. It has been moved to %1, and the default settings are used.</source>
        <translation>Tarnwick 的设置文件已损坏，已被移至 %1，现使用默认设置。</translation>
    </message>
    <message>
        <source>Tarnwick&apos;s settings file could not be read, so the default settings are used and no change will be saved. %1</source>
        <translation>无法读取 Tarnwick 的设置文件，因此使用默认设置，所有更改都不会被保存。%1</translation>
    </message>
    <message>
        <source>Clear Search</source>
        <translation>清除搜索</translation>
    </message>
    <message>
        <source>Move To...</source>
        <translation>移动到…</translation>
    </message>
    <message>
        <source>Open</source>
        <translation>打开</translation>
    </message>
    <message>
        <source>Copy Path</source>
        <translation>拷贝路径</translation>
    </message>
    <message>
        <source>Check</source>
        <translation>勾选</translation>
    </message>
    <message>
        <source>Uncheck</source>
        <translation>取消勾选</translation>
    </message>
    <message>
        <source>Show Last Results</source>
        <translation>显示上次结果</translation>
    </message>
    <message>
        <source>No items match “%1”.</source>
        <translation>没有与“%1”匹配的项目。</translation>
    </message>
    <message>
        <source>Moves the checked items into a folder you choose.</source>
        <translation>将勾选的项目移动到您选择的文件夹。</translation>
    </message>
    <message>
        <source>Deletes the checked items permanently.</source>
        <translation>永久删除勾选的项目。</translation>
    </message>
    <message>
        <source>%1 — %2 on disk</source>
        <translation>%1 — 磁盘占用 %2</translation>
    </message>
    <message>
        <source>The scan was stopped, so these results are incomplete.</source>
        <translation>扫描已停止，因此结果不完整。</translation>
    </message>
    <message>
        <source>Could not read</source>
        <translation>无法读取</translation>
    </message>
    <message>
        <source>Only your Downloads folder can be chosen here. Please choose "%1".</source>
        <translation>此处只能选择您的“下载”文件夹。请选择“%1”。</translation>
    </message>
    <message>
        <source>This folder cannot be chosen. Please choose "%1" or a folder that contains it.</source>
        <translation>无法选择此文件夹。请选择“%1”或包含它的文件夹。</translation>
    </message>
    <message>
        <source>You chose: %1</source>
        <translation>您选择的是：%1</translation>
    </message>
    <message>
        <source>Moved, but the original could not be removed completely: %1</source>
        <translation>已移动，但未能完全删除原项目：%1</translation>
    </message>
    <message>
        <source>changed since the scan</source>
        <translation>扫描后已发生变化</translation>
    </message>
    <message>
        <source>another file system is mounted here</source>
        <translation>此处挂载了另一个文件系统</translation>
    </message>
    <message>
        <source>stopped before it was done</source>
        <translation>未完成即已停止</translation>
    </message>
    <message>
        <source>Allow Access</source>
        <translation>允许访问</translation>
    </message>
    <message>
        <source>%1 needs to access this path to continue. Click Allow to continue.</source>
        <translation>%1 需要访问此路径才能继续。请点击“允许”继续。</translation>
    </message>
    <message>
        <source>Allow</source>
        <translation>允许</translation>
    </message>
    <message>
        <source>For Tarnwick to function correctly, you need to allow access to your 'Downloads' folder.</source>
        <translation>为了让 Tarnwick 正常工作，您需要允许它访问您的“下载”文件夹。</translation>
    </message>
    <message>
        <source>Choose Downloads Folder</source>
        <translation>选择“下载”文件夹</translation>
    </message>
    <message>
        <source>Preferences</source>
        <translation>偏好设置</translation>
    </message>
    <message>
        <source>Preferences…</source>
        <translation>偏好设置…</translation>
    </message>
    <message>
        <source>Scan Other Folders…</source>
        <translation>扫描其他文件夹…</translation>
    </message>
    <message>
        <source>Scan Other Folders</source>
        <translation>扫描其他文件夹</translation>
    </message>
    <message>
        <source>Scan Other Folders...</source>
        <translation>扫描其他文件夹…</translation>
    </message>
    <message>
        <source>Choose Folders to Scan</source>
        <translation>选择要扫描的文件夹</translation>
    </message>
    <message>
        <source>Found in this scan</source>
        <translation>本次扫描发现</translation>
    </message>
    <message>
        <source>Space saved</source>
        <translation>已节省空间</translation>
    </message>
    <message>
        <source>Scan the Downloads folder automatically at launch</source>
        <translation>启动时自动扫描“下载”文件夹</translation>
    </message>
    <message>
        <source>Sort by Name</source>
        <translation>按名称排序</translation>
    </message>
    <message>
        <source>Sort by Size</source>
        <translation>按大小排序</translation>
    </message>
    <message>
        <source>Name</source>
        <translation>名称</translation>
    </message>
    <message>
        <source>Size</source>
        <translation>大小</translation>
    </message>
    <message>
        <source>Category</source>
        <translation>类别</translation>
    </message>
    <message>
        <source>Items</source>
        <translation>项目数</translation>
    </message>
    <message>
        <source>Select All</source>
        <translation>全选</translation>
    </message>
    <message>
        <source>Move</source>
        <translation>移动</translation>
    </message>
    <message>
        <source>Move to…</source>
        <translation>移动到…</translation>
    </message>
    <message>
        <source>Move to Folder…</source>
        <translation>移动到文件夹…</translation>
    </message>
    <message>
        <source>Search</source>
        <translation>搜索</translation>
    </message>
    <message>
        <source>Show in Folder</source>
        <translation>在文件夹中显示</translation>
    </message>
    <message>
        <source>Help</source>
        <translation>帮助</translation>
    </message>
    <message>
        <source>Feedback</source>
        <translation>反馈</translation>
    </message>
    <message>
        <source>Send Feedback</source>
        <translation>发送反馈</translation>
    </message>
    <message>
        <source>Quit</source>
        <translation>退出</translation>
    </message>
    <message>
        <source>Quit Tarnwick</source>
        <translation>退出 Tarnwick</translation>
    </message>
    <message>
        <source>Ask before deleting</source>
        <translation>删除前询问</translation>
    </message>
    <message>
        <source>%1 days</source>
        <translation>%1 天</translation>
    </message>
    <message>
        <source>Moving…</source>
        <translation>正在移动…</translation>
    </message>
    <message>
        <source>Deleting…</source>
        <translation>正在删除…</translation>
    </message>
    <message>
        <source>Scanning…</source>
        <translation>正在扫描…</translation>
    </message>
    <message>
        <source>Space Saved</source>
        <translation>已节省空间</translation>
    </message>
    <message>
        <source>Total Space Saved</source>
        <translation>累计节省空间</translation>
    </message>
    <message>
        <source>Deleted</source>
        <translation>已删除</translation>
    </message>
    <message>
        <source>Preview</source>
        <translation>预览</translation>
    </message>
    <message>
        <source>No Preview</source>
        <translation>无法预览</translation>
    </message>
    <message>
        <source>Copy</source>
        <translation>复制</translation>
    </message>
    <message>
        <source>Select a file to preview it.</source>
        <translation>选择一个文件即可在此预览。</translation>
    </message>
    <message>
        <source>Loading preview…</source>
        <translation>正在载入预览…</translation>
    </message>
    <message>
        <source>This item is no longer there.</source>
        <translation>此项目已不存在。</translation>
    </message>
    <message>
        <source>You are not allowed to read this item.</source>
        <translation>你没有读取此项目的权限。</translation>
    </message>
    <message>
        <source>This item could not be read.</source>
        <translation>无法读取此项目。</translation>
    </message>
    <message>
        <source>This file is empty.</source>
        <translation>此文件为空。</translation>
    </message>
    <message>
        <source>This image is damaged or incomplete.</source>
        <translation>此图像已损坏或不完整。</translation>
    </message>
    <message>
        <source>This image is too large to preview.</source>
        <translation>此图像太大，无法预览。</translation>
    </message>
    <message>
        <source>This PDF is damaged or incomplete.</source>
        <translation>此 PDF 已损坏或不完整。</translation>
    </message>
    <message>
        <source>This PDF is protected by a password.</source>
        <translation>此 PDF 受密码保护。</translation>
    </message>
    <message>
        <source>The contents of this archive cannot be listed.</source>
        <translation>无法列出此压缩文件的内容。</translation>
    </message>
    <message>
        <source>Only the start of this file is shown.</source>
        <translation>仅显示此文件的开头部分。</translation>
    </message>
    <message>
        <source>Text</source>
        <translation>文本</translation>
    </message>
    <message>
        <source>Contents</source>
        <translation>内容</translation>
    </message>
    <message>
        <source>Dimensions</source>
        <translation>尺寸</translation>
    </message>
    <message>
        <source>%1 × %2 pixels</source>
        <translation>%1 × %2 像素</translation>
    </message>
    <message>
        <source>Pages</source>
        <translation>页数</translation>
    </message>
    <message>
        <source>%1, %2 unpacked</source>
        <translation>%1，解压后 %2</translation>
    </message>
    <message>
        <source>At least %1, %2 unpacked</source>
        <translation>至少 %1，解压后至少 %2</translation>
    </message>
    <message>
        <source>At least %1</source>
        <translation>至少 %1</translation>
    </message>
    <message>
        <source>and %1 more</source>
        <translation>还有 %1 项</translation>
    </message>
    <message>
        <source>and more</source>
        <translation>还有更多</translation>
    </message>
    <message>
        <source>Modified</source>
        <translation>修改时间</translation>
    </message>
    <message>
        <source>Added</source>
        <translation>添加时间</translation>
    </message>
    <message>
        <source>Last opened</source>
        <translation>上次打开</translation>
    </message>
    <message>
        <source>Path</source>
        <translation>路径</translation>
    </message>
    <message>
        <source>Is Tarnwick useful to you?</source>
        <translation>Tarnwick 对您有帮助吗？</translation>
    </message>
    <message>
        <source>Rate or Send Feedback...</source>
        <translation>评价或发送反馈…</translation>
    </message>
    <message>
        <source>Don't show this again</source>
        <translation>不再显示</translation>
    </message>
    <message>
        <source>Do not ask again</source>
        <translation>不再询问</translation>
    </message>
    <message>
        <source>%1 could not be moved.</source>
        <translation>%1无法移动。</translation>
    </message>
    <message>
        <source>%1 could not be deleted.</source>
        <translation>%1无法删除。</translation>
    </message>
    <message>
        <source>They are still listed and checked. Their paths and the reasons are in the details.</source>
        <translation>它们仍在列表中并保持勾选。路径和原因见详细信息。</translation>
    </message>
    <message>
        <source>Moving %1 to %2</source>
        <translation>正在将%1移动到 %2</translation>
    </message>
    <message>
        <source>Copied, but the copy could not be flushed to disk, so the original stays: %1</source>
        <translation>已复制，但副本无法写入磁盘，因此保留原件：%1</translation>
    </message>
</context>
</TS>
