<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ja">
<context>
    <name>ErrorText</name>
    <message>
        <source>The operation completed successfully.</source>
        <translation>操作は正常に完了しました。</translation>
    </message>
    <message>
        <source>No cryptographic provider of the requested type and name is available. Choose another algorithm.</source>
        <translation>要求された種類と名前の暗号化プロバイダーがありません。別のアルゴリズムを選択してください。</translation>
    </message>
    <message>
        <source>The cryptographic provider does not offer the requested hash algorithm. Choose another algorithm.</source>
        <translation>暗号化プロバイダーは要求されたハッシュ アルゴリズムを提供していません。別のアルゴリズムを選択してください。</translation>
    </message>
    <message>
        <source>The hash object or provider is not valid: it was never created or has already been released.</source>
        <translation>ハッシュ オブジェクトまたはプロバイダーが無効です。作成されていないか、既に解放されています。</translation>
    </message>
    <message>
        <source>The hash value has already been taken, so no more data can be added to this hash. Start a new computation.</source>
        <translation>ハッシュ値は既に取得されているため、このハッシュにデータを追加できません。新しい計算を開始してください。</translation>
    </message>
    <message>
        <source>The buffer is too small for the hash value.</source>
        <translation>バッファーがハッシュ値に対して小さすぎます。</translation>
    </message>
    <message>
        <source>The hash library could not process the data. Try again; if it happens again, reinstall the program&apos;s libraries.</source>
        <translation>ハッシュ ライブラリがデータを処理できませんでした。もう一度お試しください。再発する場合は、プログラムのライブラリを再インストールしてください。</translation>
    </message>
    <message>
        <source>The chosen item is a pipe, a socket or a character device, not a file that can be read to its end. Choose a regular file.</source>
        <translation>選択された項目はパイプ、ソケット、またはキャラクター デバイスであり、最後まで読み取れるファイルではありません。通常のファイルを選択してください。</translation>
    </message>
    <message>
        <source>Another program is writing to the file and has locked it. Wait until it has finished or close it, then try again.</source>
        <translation>別のプログラムがファイルに書き込み中で、ファイルをロックしています。終了するまで待つかプログラムを閉じてから、もう一度お試しください。</translation>
    </message>
    <message>
        <source>The reading of the file was stopped while it waited for the medium.</source>
        <translation>メディアを待っている間に、ファイルの読み取りが停止されました。</translation>
    </message>
    <message>
        <source>The file was changed while it was read, so its digest would be of contents it never had. Compute it again once nothing writes to it.</source>
        <translation>読み取り中にファイルが変更されたため、そのハッシュ値はファイルが一度も持たなかった内容のものになります。何も書き込まなくなってから、もう一度計算してください。</translation>
    </message>
    <message>
        <source>The file does not exist. Check its name and folder, then choose it again.</source>
        <translation>ファイルが存在しません。名前とフォルダーを確認してから、もう一度選択してください。</translation>
    </message>
    <message>
        <source>You do not have permission to read the file. Ask its owner for read access or choose another file.</source>
        <translation>ファイルを読み取るアクセス許可がありません。所有者に読み取りアクセスを依頼するか、別のファイルを選択してください。</translation>
    </message>
    <message>
        <source>The operation is not permitted on this file. Choose another file or ask the system&apos;s administrator.</source>
        <translation>このファイルに対する操作は許可されていません。別のファイルを選択するか、システム管理者に問い合わせてください。</translation>
    </message>
    <message>
        <source>The chosen item is a folder, not a file. Choose a file.</source>
        <translation>選択された項目はフォルダーであり、ファイルではありません。ファイルを選択してください。</translation>
    </message>
    <message>
        <source>A part of the file&apos;s path is not a folder. Check the path and choose the file again.</source>
        <translation>ファイルのパスの一部がフォルダーではありません。パスを確認してから、もう一度ファイルを選択してください。</translation>
    </message>
    <message>
        <source>The file&apos;s name or path is too long. Move or rename the file, then try again.</source>
        <translation>ファイルの名前またはパスが長すぎます。ファイルを移動するか名前を変更してから、もう一度お試しください。</translation>
    </message>
    <message>
        <source>The file&apos;s path contains too many symbolic links. Check the path.</source>
        <translation>ファイルのパスに含まれるシンボリック リンクが多すぎます。パスを確認してください。</translation>
    </message>
    <message>
        <source>There is not enough memory to complete the operation. Close other programs, then try again.</source>
        <translation>操作を完了するのに十分なメモリがありません。他のプログラムを閉じてから、もう一度お試しください。</translation>
    </message>
    <message>
        <source>The file could not be read because of an input/output error. Check the disk or the medium, then try again.</source>
        <translation>入出力エラーのため、ファイルを読み取れませんでした。ディスクまたはメディアを確認してから、もう一度お試しください。</translation>
    </message>
    <message>
        <source>The file is temporarily unavailable. Wait a moment, then try again.</source>
        <translation>ファイルは一時的に使用できません。しばらく待ってから、もう一度お試しください。</translation>
    </message>
    <message>
        <source>Too many files are open in the program. Close some files, then try again.</source>
        <translation>プログラムで開いているファイルが多すぎます。いくつかのファイルを閉じてから、もう一度お試しください。</translation>
    </message>
    <message>
        <source>Too many files are open on the system. Close some programs, then try again.</source>
        <translation>システムで開いているファイルが多すぎます。いくつかのプログラムを閉じてから、もう一度お試しください。</translation>
    </message>
    <message>
        <source>The device behind the file is not available. Check that it is connected, then try again.</source>
        <translation>ファイルがあるデバイスを使用できません。接続されていることを確認してから、もう一度お試しください。</translation>
    </message>
    <message>
        <source>The file is too large to be opened.</source>
        <translation>ファイルが大きすぎるため、開くことができません。</translation>
    </message>
    <message>
        <source>The file is on a network share that is no longer available. Reconnect the share, then try again.</source>
        <translation>ファイルは、もう使用できないネットワーク共有上にあります。共有に再接続してから、もう一度お試しください。</translation>
    </message>
    <message>
        <source>The file cannot be read in this way. Choose a regular file.</source>
        <translation>この方法ではファイルを読み取れません。通常のファイルを選択してください。</translation>
    </message>
    <message>
        <source>The file is not open. Choose the file again.</source>
        <translation>ファイルが開かれていません。もう一度ファイルを選択してください。</translation>
    </message>
    <message>
        <source>The file is busy. Wait until the program using it has finished, then try again.</source>
        <translation>ファイルは使用中です。使用しているプログラムが終了するまで待ってから、もう一度お試しください。</translation>
    </message>
    <message>
        <source>An unknown error has occurred (code %1).</source>
        <translation>不明なエラーが発生しました (コード %1)。</translation>
    </message>
</context>
<context>
    <name>MessageBoxWindow</name>
    <message>
        <source>&amp;Copy</source>
        <translation>コピー(&amp;C)</translation>
    </message>
    <message>
        <source>Select All</source>
        <translation>すべてを選択</translation>
    </message>
</context>
<context>
    <name>TfrmMain</name>
    <message>
        <source>&amp;Compute</source>
        <translation>計算(&amp;C)</translation>
    </message>
    <message>
        <source>%1 ms</source>
        <translation>%1 ms</translation>
    </message>
    <message>
        <source>Out of memory</source>
        <translation>メモリ不足</translation>
    </message>
    <message>
        <source>Cancelled by the user.</source>
        <translation>ユーザーによってキャンセルされました。</translation>
    </message>
    <message>
        <source>Unknown error has occurred.<byte value="xd"/>
Extended information: 0x%1</source>
        <translation>不明なエラーが発生しました。<byte value="xd"/>
詳細情報: 0x%1</translation>
    </message>
    <message>
        <source>Error</source>
        <translation>エラー</translation>
    </message>
    <message>
        <source>Do you want to cancel the operation?</source>
        <translation>操作をキャンセルしますか?</translation>
    </message>
    <message>
        <source>Question</source>
        <translation>質問</translation>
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
        <translation>閉じる</translation>
    </message>
</context>
</TS>
