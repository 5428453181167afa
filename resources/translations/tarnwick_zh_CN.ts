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
        <source>Duplicates</source>
        <translation>重复文件</translation>
    </message>
    <message>
        <source>no other copy of its content is left as it was compared, and the last copy is kept</source>
        <translation>其内容已没有与比较时相同的其他副本，最后一份副本予以保留</translation>
    </message>
    <message>
        <source>it changed after its content was compared</source>
        <translation>比较其内容之后它已被更改</translation>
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
        <source>changed since the scan: newer content kept</source>
        <translation>扫描后已发生变化：已保留较新的内容</translation>
    </message>
    <message>
        <source>another file system is mounted here</source>
        <translation>此处挂载了另一个文件系统</translation>
    </message>
    <message>
        <source>another file system is mounted inside</source>
        <translation>其中挂载了另一个文件系统</translation>
    </message>
    <message>
        <source>it cannot go inside itself</source>
        <translation>它不能移入自身之中</translation>
    </message>
    <message>
        <source>the destination cannot keep its attribute “%1”: %2</source>
        <translation>目标位置无法保留其属性“%1”：%2</translation>
    </message>
    <message>
        <source>its attribute “%1” could not be read: %2</source>
        <translation>无法读取其属性“%1”：%2</translation>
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
    <message>
        <source>5 MB</source>
        <translation>5 MB</translation>
    </message>
    <message>
        <source>20 MB</source>
        <translation>20 MB</translation>
    </message>
    <message>
        <source>50 MB</source>
        <translation>50 MB</translation>
    </message>
    <message>
        <source>100 MB</source>
        <translation>100 MB</translation>
    </message>
    <message>
        <source>5 KB</source>
        <translation>5 KB</translation>
    </message>
    <message>
        <source>20 KB</source>
        <translation>20 KB</translation>
    </message>
    <message>
        <source>50 KB</source>
        <translation>50 KB</translation>
    </message>
    <message>
        <source>100 KB</source>
        <translation>100 KB</translation>
    </message>
    <message>
        <source>180 days</source>
        <translation>180 天</translation>
    </message>
    <message>
        <source>90 days</source>
        <translation>90 天</translation>
    </message>
    <message>
        <source>30 days</source>
        <translation>30 天</translation>
    </message>
    <message>
        <source>360 days</source>
        <translation>360 天</translation>
    </message>
    <message>
        <source>720 days</source>
        <translation>720 天</translation>
    </message>
    <message>
        <source>1080 days</source>
        <translation>1080 天</translation>
    </message>
    <message>
        <source>Smart groups</source>
        <translation>智能分组</translation>
    </message>
    <message>
        <source>Large Files: larger than</source>
        <translation>大文件：大于</translation>
    </message>
    <message>
        <source>Small Files: smaller than</source>
        <translation>小文件：小于</translation>
    </message>
    <message>
        <source>Old Files: added more than</source>
        <translation>旧文件：添加时间超过</translation>
    </message>
    <message>
        <source>Changes apply from the next scan.</source>
        <translation>更改将从下次扫描起生效。</translation>
    </message>
    <message>
        <source>Show Saved Space</source>
        <translation>显示已节省空间</translation>
    </message>
    <message>
        <source>Saved Space</source>
        <translation>已节省空间</translation>
    </message>
    <message>
        <source>Space freed by deletions in Tarnwick</source>
        <translation>在 Tarnwick 中删除所释放的空间</translation>
    </message>
    <message>
        <source>Click the ring, or use the arrow keys on it, to see the size of a file type.</source>
        <translation>点击圆环，或在圆环上使用方向键，可查看某种文件类型的大小。</translation>
    </message>
    <message>
        <source>Tell us what works, what does not, or what you miss. Send opens a new message in your mail program; nothing is sent until you send it there.</source>
        <translation>告诉我们哪些好用、哪些不好用，或者您还需要什么。“发送”会在您的邮件程序中新建一封邮件；在您从那里发送之前，不会发出任何内容。</translation>
    </message>
    <message>
        <source>What is it about?</source>
        <translation>关于什么？</translation>
    </message>
    <message>
        <source>Your message</source>
        <translation>您的留言</translation>
    </message>
    <message>
        <source>Subject:</source>
        <translation>主题：</translation>
    </message>
    <message>
        <source>Message:</source>
        <translation>内容：</translation>
    </message>
    <message>
        <source>Send…</source>
        <translation>发送…</translation>
    </message>
    <message>
        <source>Your message will be addressed to %1.</source>
        <translation>您的邮件将发送至 %1。</translation>
    </message>
    <message>
        <source>Tarnwick Help</source>
        <translation>Tarnwick 帮助</translation>
    </message>
    <message>
        <source>Categories</source>
        <translation>类别</translation>
    </message>
    <message>
        <source>Images, Movies, Music, Archives, Folders, PDF Documents and Other: every item found, sorted by its file type. Each item is in exactly one of them.</source>
        <translation>图片、影片、音乐、压缩文件、文件夹、PDF 文档和其他：找到的每一项都按文件类型归类，每一项只属于其中一类。</translation>
    </message>
    <message>
        <source>Old Files: items added longer ago than the chosen number of days.</source>
        <translation>旧文件：添加时间早于所选天数的项目。</translation>
    </message>
    <message>
        <source>Large Files: files larger than the chosen size.</source>
        <translation>大文件：大于所选大小的文件。</translation>
    </message>
    <message>
        <source>Empty Folders: folders with nothing in them.</source>
        <translation>空文件夹：其中没有任何内容的文件夹。</translation>
    </message>
    <message>
        <source>Small Files: files smaller than the chosen size.</source>
        <translation>小文件：小于所选大小的文件。</translation>
    </message>
    <message>
        <source>An item can also be in these five groups; checking it in one checks it everywhere. Hidden items are never Recent or Old.</source>
        <translation>一个项目还可以同时属于这五个分组；在一处勾选即处处勾选。隐藏项目不会归入“最近”或“旧文件”。</translation>
    </message>
    <message>
        <source>Thresholds</source>
        <translation>阈值</translation>
    </message>
    <message>
        <source>Preferences set the size and age limits of Large Files, Small Files, Recent and Old Files. A change applies from the next scan.</source>
        <translation>偏好设置决定大文件、小文件、最近和旧文件的大小与时间界限。更改将从下次扫描起生效。</translation>
    </message>
    <message>
        <source>Settings</source>
        <translation>设置</translation>
    </message>
    <message>
        <source>Settings, the saved-space tally and folder access are kept in %1.</source>
        <translation>设置、已节省空间统计和文件夹访问权限保存在 %1 中。</translation>
    </message>
    <message>
        <source>Send Feedback…</source>
        <translation>发送反馈…</translation>
    </message>
    <message>
        <source>About Tarnwick</source>
        <translation>关于 Tarnwick</translation>
    </message>
    <message>
        <source>Main Menu</source>
        <translation>主菜单</translation>
    </message>
    <message>
        <source>No mail program could be opened. You can write to %1 from any mail program.</source>
        <translation>无法打开邮件程序。您可以用任何邮件程序写信至 %1。</translation>
    </message>
    <message>
        <source>Version %1</source>
        <translation>版本 %1</translation>
    </message>
    <message>
        <source>Frees disk space in your Downloads folder.</source>
        <translation>释放“下载”文件夹中的磁盘空间。</translation>
    </message>
    <message>
        <source>Licence: %1</source>
        <translation>许可证：%1</translation>
    </message>
    <message>
        <source>Could not move to the Trash</source>
        <translation>无法移到回收站</translation>
    </message>
    <message>
        <source>%1 (Trash folder “%2”)</source>
        <translation>%1（回收站文件夹“%2”）</translation>
    </message>
    <message>
        <source>its Trash is on another file system, and nothing is copied there</source>
        <translation>它的回收站在另一个文件系统上，而且不会把任何内容复制过去</translation>
    </message>
    <message>
        <source>Move the selected items to the Trash?</source>
        <translation>要将所选项目移到回收站吗？</translation>
    </message>
    <message>
        <source>%1 (%2) will go to the Trash, from where you can put them back. Their space is freed only when the Trash is emptied, so it is not counted as saved space until then.</source>
        <translation>%1（%2）将移到回收站，之后仍可从那里还原。只有清空回收站后才会释放其空间，因此在此之前不计入已节省的空间。</translation>
    </message>
    <message>
        <source>Move to Trash</source>
        <translation>移到回收站</translation>
    </message>
    <message>
        <source>%1 could not be moved to the Trash.</source>
        <translation>%1无法移到回收站。</translation>
    </message>
    <message>
        <source>Moves the checked items to the Trash, from where they can be put back.</source>
        <translation>将勾选的项目移到回收站，之后仍可从那里还原。</translation>
    </message>
    <message>
        <source>Moving %1 to the Trash</source>
        <translation>正在将%1移到回收站</translation>
    </message>
    <message>
        <source>Tarnwick needs to read your Downloads folder, %1, to find what can be cleaned.</source>
        <translation>Tarnwick 需要读取您的“下载”文件夹 %1，以找出可以清理的内容。</translation>
    </message>
    <message>
        <source>Nothing is deleted or moved until you check items and confirm.</source>
        <translation>在您勾选项目并确认之前，不会删除或移动任何内容。</translation>
    </message>
    <message>
        <source>Your Downloads folder, %1, does not exist.</source>
        <translation>您的“下载”文件夹 %1 不存在。</translation>
    </message>
    <message>
        <source>You can choose other folders to scan instead.</source>
        <translation>您可以改为选择其他文件夹进行扫描。</translation>
    </message>
    <message>
        <source>Nothing to clean in Downloads</source>
        <translation>“下载”文件夹中没有可清理的内容</translation>
    </message>
    <message>
        <source>Nothing to clean in the chosen folders</source>
        <translation>所选文件夹中没有可清理的内容</translation>
    </message>
    <message>
        <source>You can choose several folders: hold Ctrl or Shift while you click them.</source>
        <translation>可以选择多个文件夹：点按时按住 Ctrl 或 Shift 键。</translation>
    </message>
    <message>
        <source>%1: </source>
        <translation>%1：</translation>
    </message>
    <message>
        <source>%1 on disk</source>
        <translation>磁盘占用 %1</translation>
    </message>
    <message>
        <source>The space saved could not be recorded.</source>
        <translation>无法记录已节省的空间。</translation>
    </message>
    <message>
        <source>Tarnwick keeps the count and writes it again after the next deletion and when it quits.</source>
        <translation>Tarnwick 会保留这一数值，并在下次删除后和退出时再次写入。</translation>
    </message>
    <message>
        <source>The settings file could not be written.</source>
        <translation>无法写入设置文件。</translation>
    </message>
    <message>
        <source>in %1</source>
        <translation>位于 %1</translation>
    </message>
    <message>
        <source>link to %1</source>
        <translation>指向 %1 的链接</translation>
    </message>
    <message>
        <source>link</source>
        <translation>链接</translation>
    </message>
    <message>
        <source>Shows the categories that have checked items.</source>
        <translation>显示有已勾选项目的类别。</translation>
    </message>
    <message>
        <source>Nothing checked</source>
        <translation>未勾选任何项目</translation>
    </message>
    <message>
        <source>%1 checked · %2</source>
        <translation>已勾选 %1 项 · %2</translation>
    </message>
    <message>
        <source>%1 more checked in other categories</source>
        <translation>其他类别中另有 %1 项已勾选</translation>
    </message>
    <message>
        <source>%1: %2 checked</source>
        <translation>%1：已勾选 %2 项</translation>
    </message>
    <message>
        <source>Delete %1, freeing %2?</source>
        <translation>删除 %1，释放 %2？</translation>
    </message>
    <message>
        <source>Links to</source>
        <translation>链接到</translation>
    </message>
    <message>
        <source>Recent: added within the last</source>
        <translation>最近：添加时间不超过</translation>
    </message>
    <message>
        <source>Recent: items added within the chosen number of days.</source>
        <translation>最近：在所选天数内添加的项目。</translation>
    </message>
    <message>
        <source>Tarnwick could not open “%1”: no application is set up to open it.</source>
        <translation>Tarnwick 无法打开“%1”：没有设置用于打开它的应用程序。</translation>
    </message>
    <message>
        <source>Tarnwick could not open “%1”: it is no longer there.</source>
        <translation>Tarnwick 无法打开“%1”：它已不存在。</translation>
    </message>
    <message>
        <source>Tarnwick could not open “%1”: no application is set up to open it, or the application failed.</source>
        <translation>Tarnwick 无法打开“%1”：没有设置用于打开它的应用程序，或该应用程序出错。</translation>
    </message>
    <message>
        <source>Tarnwick could not show “%1” in its folder: no file manager answered.</source>
        <translation>Tarnwick 无法在文件夹中显示“%1”：没有文件管理器响应。</translation>
    </message>
    <message>
        <source>Sort by Date Added</source>
        <translation>按添加日期排序</translation>
    </message>
    <message>
        <source>Sort by Last Used</source>
        <translation>按上次使用时间排序</translation>
    </message>
    <message>
        <source>Sort by Kind</source>
        <translation>按种类排序</translation>
    </message>
    <message>
        <source>Could not put back</source>
        <translation>无法放回</translation>
    </message>
    <message>
        <source>it is no longer where the clean-up put it</source>
        <translation>它已不在清理时放置的位置</translation>
    </message>
    <message>
        <source>what is there now is not the item the clean-up put there</source>
        <translation>现在那里的不是清理时放置的项目</translation>
    </message>
    <message>
        <source>another item is at its place now; it stays where it is</source>
        <translation>原位置现在有另一个项目；它保留在当前位置</translation>
    </message>
    <message>
        <source>its Trash record does not name this place</source>
        <translation>它的回收站记录指向的不是这个位置</translation>
    </message>
    <message>
        <source>“%1” is a link or no folder, and nothing goes through it</source>
        <translation>“%1”是链接或不是文件夹，不会经由它移动任何项目</translation>
    </message>
    <message>
        <source>Clean up automatically</source>
        <translation>自动清理</translation>
    </message>
    <message>
        <source>General</source>
        <translation>常规</translation>
    </message>
    <message>
        <source>Never touch</source>
        <translation>永不触碰</translation>
    </message>
    <message>
        <source>Show Recent Clean-ups</source>
        <translation>显示最近的清理</translation>
    </message>
    <message>
        <source>Recent Clean-ups</source>
        <translation>最近的清理</translation>
    </message>
    <message>
        <source>Choose a Folder</source>
        <translation>选择文件夹</translation>
    </message>
    <message>
        <source>Large Files older than</source>
        <translation>大文件，早于</translation>
    </message>
    <message>
        <source>days</source>
        <translation>天</translation>
    </message>
    <message>
        <source>Items:</source>
        <translation>项目：</translation>
    </message>
    <message>
        <source>Folders:</source>
        <translation>文件夹：</translation>
    </message>
    <message>
        <source>Action:</source>
        <translation>操作：</translation>
    </message>
    <message>
        <source>How often:</source>
        <translation>频率：</translation>
    </message>
    <message>
        <source>Move to a folder…</source>
        <translation>移到文件夹…</translation>
    </message>
    <message>
        <source>Delete permanently</source>
        <translation>永久删除</translation>
    </message>
    <message>
        <source>Change Folder…</source>
        <translation>更改文件夹…</translation>
    </message>
    <message>
        <source>Items are sorted into year and month folders.</source>
        <translation>项目会按年份和月份分入文件夹。</translation>
    </message>
    <message>
        <source>Daily</source>
        <translation>每天</translation>
    </message>
    <message>
        <source>Weekly</source>
        <translation>每周</translation>
    </message>
    <message>
        <source>Monthly</source>
        <translation>每月</translation>
    </message>
    <message>
        <source>Downloads folder (%1)</source>
        <translation>“下载”文件夹（%1）</translation>
    </message>
    <message>
        <source>Choose at least one kind of item and one folder to clean up automatically.</source>
        <translation>请至少选择一种项目和一个文件夹，才能自动清理。</translation>
    </message>
    <message>
        <source>Cleaned-up items cannot be moved into %1: it lies in a folder that is cleaned up.</source>
        <translation>清理的项目不能移入 %1：它位于被清理的文件夹中。</translation>
    </message>
    <message>
        <source>Cleaned-up items cannot be moved into %1: it is not a full path.</source>
        <translation>清理的项目不能移入 %1：它不是完整路径。</translation>
    </message>
    <message>
        <source>Delete permanently?</source>
        <translation>要永久删除吗？</translation>
    </message>
    <message>
        <source>The automatic clean-up will delete what it takes instead of moving it to the Trash.</source>
        <translation>自动清理将直接删除它清理的项目，而不是移到回收站。</translation>
    </message>
    <message>
        <source>Nothing it deletes can be undone.</source>
        <translation>它删除的任何内容都无法撤销。</translation>
    </message>
    <message>
        <source>Delete Permanently</source>
        <translation>永久删除</translation>
    </message>
    <message>
        <source>Choose the folder cleaned-up items are moved to. Items are sorted into year and month folders.</source>
        <translation>选择清理的项目要移入的文件夹。项目会按年份和月份分入文件夹。</translation>
    </message>
    <message>
        <source>Automatic clean-up needs a systemd user session</source>
        <translation>自动清理需要 systemd 用户会话</translation>
    </message>
    <message>
        <source>Runs daily.</source>
        <translation>每天运行。</translation>
    </message>
    <message>
        <source>Runs weekly.</source>
        <translation>每周运行。</translation>
    </message>
    <message>
        <source>Runs monthly.</source>
        <translation>每月运行。</translation>
    </message>
    <message>
        <source>Tarnwick never scans, lists or cleans up what is here.</source>
        <translation>Tarnwick 从不扫描、列出或清理这里的内容。</translation>
    </message>
    <message>
        <source>Folders never touched</source>
        <translation>永不触碰的文件夹</translation>
    </message>
    <message>
        <source>Names never touched</source>
        <translation>永不触碰的名称</translation>
    </message>
    <message>
        <source>Add Folder…</source>
        <translation>添加文件夹…</translation>
    </message>
    <message>
        <source>Remove</source>
        <translation>移除</translation>
    </message>
    <message>
        <source>Remove Folder</source>
        <translation>移除文件夹</translation>
    </message>
    <message>
        <source>A name or pattern, such as *.iso</source>
        <translation>名称或模式，例如 *.iso</translation>
    </message>
    <message>
        <source>Name pattern to add</source>
        <translation>要添加的名称模式</translation>
    </message>
    <message>
        <source>Add</source>
        <translation>添加</translation>
    </message>
    <message>
        <source>Add Pattern</source>
        <translation>添加模式</translation>
    </message>
    <message>
        <source>Remove Pattern</source>
        <translation>移除模式</translation>
    </message>
    <message>
        <source>Files still downloading (*.part, *.crdownload, …) are always left alone.</source>
        <translation>仍在下载的文件（*.part、*.crdownload 等）始终不会被触碰。</translation>
    </message>
    <message>
        <source>Names:</source>
        <translation>名称：</translation>
    </message>
    <message>
        <source>Choose a folder Tarnwick never touches.</source>
        <translation>选择 Tarnwick 永不触碰的文件夹。</translation>
    </message>
    <message>
        <source>“%1” is not a full path, so it cannot be left out.</source>
        <translation>“%1”不是完整路径，因此无法排除。</translation>
    </message>
    <message>
        <source>“%1” is not added: a pattern matches names, so it cannot hold “/”. Add a folder above to leave out a path.</source>
        <translation>未添加“%1”：模式匹配的是名称，因此不能包含“/”。要排除某个路径，请在上方添加文件夹。</translation>
    </message>
    <message>
        <source>No clean-ups yet</source>
        <translation>还没有清理记录</translation>
    </message>
    <message>
        <source>Clean-ups</source>
        <translation>清理记录</translation>
    </message>
    <message>
        <source>Items of the selected clean-up</source>
        <translation>所选清理的项目</translation>
    </message>
    <message>
        <source>When</source>
        <translation>时间</translation>
    </message>
    <message>
        <source>Started</source>
        <translation>发起方</translation>
    </message>
    <message>
        <source>Item</source>
        <translation>项目</translation>
    </message>
    <message>
        <source>Went to</source>
        <translation>去向</translation>
    </message>
    <message>
        <source>State</source>
        <translation>状态</translation>
    </message>
    <message>
        <source>Restore</source>
        <translation>恢复</translation>
    </message>
    <message>
        <source>Restore the selected clean-up</source>
        <translation>恢复所选的清理</translation>
    </message>
    <message>
        <source>Items not put back</source>
        <translation>未能放回的项目</translation>
    </message>
    <message>
        <source>Moved to %1</source>
        <translation>已移到 %1</translation>
    </message>
    <message>
        <source>Moved to the Trash</source>
        <translation>已移到回收站</translation>
    </message>
    <message>
        <source>%1, %2 failed</source>
        <translation>%1，%2 个失败</translation>
    </message>
    <message>
        <source>Automatically</source>
        <translation>自动</translation>
    </message>
    <message>
        <source>By you</source>
        <translation>由你</translation>
    </message>
    <message>
        <source>%1 (put back)</source>
        <translation>%1（已放回）</translation>
    </message>
    <message>
        <source>Put back %1.</source>
        <translation>已放回 %1。</translation>
    </message>
    <message>
        <source>Nothing was put back.</source>
        <translation>没有放回任何项目。</translation>
    </message>
    <message>
        <source>%1 could not be put back:</source>
        <translation>%1 无法放回：</translation>
    </message>
    <message>
        <source>Action</source>
        <translation>操作</translation>
    </message>
    <message>
        <source>%1 failed: %2</source>
        <translation>%1 失败：%2</translation>
    </message>
    <message>
        <source>Tarnwick could not write “%1”: %2</source>
        <translation>Tarnwick 无法写入“%1”：%2</translation>
    </message>
    <message>
        <source>Tarnwick could not remove “%1”: %2</source>
        <translation>Tarnwick 无法删除“%1”：%2</translation>
    </message>
    <message>
        <source>Tarnwick could not make the folder “%1”.</source>
        <translation>Tarnwick 无法创建文件夹“%1”。</translation>
    </message>
    <message>
        <source>systemd cannot run “%1”: its path must be absolute and valid UTF-8.</source>
        <translation>systemd 无法运行“%1”：其路径必须是绝对路径且为有效的 UTF-8。</translation>
    </message>
    <message>
        <source>excluded from clean-ups</source>
        <translation>已排除在清理之外</translation>
    </message>
    <message>
        <source>something inside is excluded from clean-ups</source>
        <translation>其中有项目已排除在清理之外</translation>
    </message>
    <message>
        <source>what is excluded from clean-ups inside was kept</source>
        <translation>其中已排除在清理之外的项目已保留</translation>
    </message>
    <message>
        <source>1 old file</source>
        <translation>1 个旧文件</translation>
    </message>
    <message>
        <source>%1 old files</source>
        <translation>%1 个旧文件</translation>
    </message>
    <message>
        <source>Tarnwick moved %1 (%2) to %3</source>
        <translation>Tarnwick 已将%1（%2）移至 %3</translation>
    </message>
    <message>
        <source>Tarnwick deleted %1 (%2)</source>
        <translation>Tarnwick 已删除%1（%2）</translation>
    </message>
    <message>
        <source>Tarnwick moved %1 (%2) to the Trash</source>
        <translation>Tarnwick 已将%1（%2）移至回收站</translation>
    </message>
    <message>
        <source>Tarnwick put back %1</source>
        <translation>Tarnwick 已放回%1</translation>
    </message>
    <message>
        <source>Tarnwick put back %1; %2 could not be put back</source>
        <translation>Tarnwick 已放回%1；%2 项无法放回</translation>
    </message>
    <message>
        <source>Undo</source>
        <translation>撤销</translation>
    </message>
    <message>
        <source>Show</source>
        <translation>显示</translation>
    </message>
    <message>
        <source>tarnwick-clean was not found beside Tarnwick</source>
        <translation>未在 Tarnwick 旁找到 tarnwick-clean</translation>
    </message>
    <message>
        <source>This clean-up&apos;s record can no longer be read.</source>
        <translation>无法再读取这次清理的记录。</translation>
    </message>
    <message>
        <source>Put back</source>
        <translation>已放回</translation>
    </message>
    <message>
        <source>Moved</source>
        <translation>已移动</translation>
    </message>
    <message>
        <source>In the Trash</source>
        <translation>在回收站中</translation>
    </message>
    <message>
        <source>Checking…</source>
        <translation>正在检查…</translation>
    </message>
    <message>
        <source>Checking… %1%</source>
        <translation>正在检查… %1%</translation>
    </message>
    <message>
        <source>%1 copies, %2 each, %3 reclaimable</source>
        <translation>%1 个副本，每个 %2，可释放 %3</translation>
    </message>
    <message>
        <source>Keep One</source>
        <translation>保留一个</translation>
    </message>
    <message>
        <source>Checks every copy but one in each group of duplicates.</source>
        <translation>在每组重复文件中勾选除一个以外的所有副本。</translation>
    </message>
    <message>
        <source>Check All but the Newest in Each Group</source>
        <translation>勾选每组中除最新一个以外的全部</translation>
    </message>
    <message>
        <source>Check All but the Oldest in Each Group</source>
        <translation>勾选每组中除最旧一个以外的全部</translation>
    </message>
    <message>
        <source>Check All but the One with the Shortest Name in Each Group</source>
        <translation>勾选每组中除名称最短一个以外的全部</translation>
    </message>
    <message>
        <source>Checking for duplicates…</source>
        <translation>正在查找重复文件…</translation>
    </message>
    <message>
        <source>No duplicates found</source>
        <translation>未找到重复文件</translation>
    </message>
    <message>
        <source>A copy stays in each of %1 groups of duplicates.</source>
        <translation>%1 组重复文件各保留一个副本。</translation>
    </message>
    <message>
        <source>A copy stays in its group of duplicates.</source>
        <translation>这组重复文件会保留一个副本。</translation>
    </message>
    <message>
        <source>%1 copies of %2 each, %3 to free</source>
        <translation>%1 个副本，每个 %2，可释放 %3</translation>
    </message>
    <message>
        <source>Sorting…</source>
        <translation>正在排序…</translation>
    </message>
</context>
</TS>
