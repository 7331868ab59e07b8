// Notes rapides : le bouton flottant, le panneau, le lien vers un litige ou un contrat.
// Publie : sjNoteOuvrir, sjNoteFermer, sjNoteEnregistrer, renderNotesRecentes.

function _sjNoteEl(id) {
  return typeof document !== 'undefined' ? document.getElementById(id) : null;
}

// La liste des liens : deux entrées fixes, puis un groupe « Litiges » et un groupe « Contrats »
// refaits à chaque ouverture.
function _sjNoteLiens() {
  var choix = _sjNoteEl('note-link');
  if (!choix) return;
  var groupe = function (libelle, liste, prefixe, champ) {
    if (!Array.isArray(liste) || !liste.length) return '';
    return '<optgroup label="' + libelle + '">' + liste.map(function (r, i) {
      var texte = String((r && r.ref) || '') + ' — ' + String((r && r[champ]) || '').slice(0, 30);
      return '<option value="' + prefixe + ':' + i + '">' + _pfEsc(texte) + '</option>';
    }).join('') + '</optgroup>';
  };
  choix.innerHTML = '<option value="">Sans lien</option><option value="general">Note générale</option>' +
    groupe('Litiges', DB.lit, 'lit', 'obj') + groupe('Contrats', DB.ctr, 'ctr', 'titre');
  choix.value = '';
}

// Les cinq dernières notes, la plus récente d'abord.
function renderNotesRecentes() {
  var zone = _sjNoteEl('note-recent');
  if (!zone) return;
  var notes = Array.isArray(DB._notes) ? DB._notes : [];
  if (!notes.length) {
    zone.innerHTML = '<div class="note-vide">Aucune note</div>';
    return;
  }
  zone.innerHTML = notes.slice(-5).reverse().map(function (n) {
    var texte = String((n && n.text) || '');
    var court = texte.length > 80 ? texte.slice(0, 80) + '…' : texte;
    return '<div class="note-item"><div class="note-texte">' + _pfEsc(court) + '</div>' +
      '<div class="note-meta">' + _pfEsc(n.time || '') +
      (n.link ? ' <span class="note-lien" aria-label="lié à">\uD83D\uDD17</span> ' + _pfEsc(n.link) : '') +
      '</div></div>';
  }).join('');
}

function sjNoteOuvrir() {
  var panneau = _sjNoteEl('note-panel');
  if (!panneau) return;
  _sjNoteLiens();
  renderNotesRecentes();
  panneau.classList.add('open');
  var champ = _sjNoteEl('note-text');
  if (champ) setTimeout(function () { champ.focus(); }, 30);
}

function sjNoteFermer() {
  var panneau = _sjNoteEl('note-panel');
  if (panneau) panneau.classList.remove('open');
}

// L'heure d'une note, comme la montre le français, espaces insécables ordinaires.
function _sjNoteHeure(d) {
  return d.toLocaleString('fr-FR').replace(/\u202f/g, '\u00a0');
}

// sjNoteEnregistrer() : la note, sa ligne de journal, un seul enregistrement.
function sjNoteEnregistrer() {
  var champ = _sjNoteEl('note-text');
  var texte = champ ? String(champ.value).trim() : '';
  if (!texte) return false;
  var choix = _sjNoteEl('note-link');
  var valeur = choix ? String(choix.value || '') : '';
  var libelle = '';
  if (valeur && choix && choix.options && choix.selectedIndex >= 0) {
    var option = choix.options[choix.selectedIndex];
    libelle = option ? String(option.textContent) : '';
  }
  var maintenant = new Date();
  if (!Array.isArray(DB._notes)) DB._notes = [];
  if (!Array.isArray(DB._journal)) DB._journal = [];
  DB._notes.push({ text: texte, link: libelle, linkRef: valeur, time: _sjNoteHeure(maintenant), type: 'note' });
  DB._journal.push({
    type: 'note', icon: _sjIconeDe('note'), title: 'Note ajoutée', desc: texte.slice(0, 100), link: libelle,
    time: maintenant.toISOString(),
  });
  persist();
  if (champ) champ.value = '';
  if (choix) choix.value = '';
  renderNotesRecentes();
  _pfMessage('Note enregistrée');
  return true;
}

if (typeof document !== 'undefined' && document.addEventListener) {
  document.addEventListener('click', function (e) {
    var t = e.target;
    if (!t || typeof t.closest !== 'function') return;
    if (t.closest('#fab-note')) {
      var panneau = _sjNoteEl('note-panel');
      if (panneau && panneau.classList.contains('open')) sjNoteFermer(); else sjNoteOuvrir();
    } else if (t.closest('#note-close')) {
      sjNoteFermer();
    } else if (t.closest('#note-save')) {
      sjNoteEnregistrer();
    }
  });
}

if (!Array.isArray(DB._notes)) DB._notes = [];
